#pragma once
// The failures a call to the dashboard service raises. Every message is the transport's or the
// service's own; the proxies add no texts of theirs.

#include "runtime/core/Exceptions.h"

#include <string_view>

namespace kv::dashboard {

// The text of a failed connect (refused, unreachable, unknown host, TLS handshake failed).
inline constexpr std::string_view kConnectionFailedText = "A connection with the server could not be established";

// Base of every failure of a service call.
KV_EXCEPTION_CLASS(EServiceError, Exception);
// The server could not be reached: the message is kConnectionFailedText.
KV_EXCEPTION_CLASS(EServiceConnectionError, EServiceError);
// The server was reached but did not answer within the time-out.
KV_EXCEPTION_CLASS(EServiceTimeout, EServiceError);
// The call was cancelled (the channel's owner is going away).
KV_EXCEPTION_CLASS(EServiceCancelled, EServiceError);
// The service answered with a SOAP Fault: the message is its faultstring alone.
KV_EXCEPTION_CLASS(ESoapFault, EServiceError);
// The answer is no usable SOAP message: malformed, truncated, too large, an HTTP error without a
// Fault, or a result element that is missing or of the wrong form.
KV_EXCEPTION_CLASS(EServiceResponseError, EServiceError);

} // namespace kv::dashboard
