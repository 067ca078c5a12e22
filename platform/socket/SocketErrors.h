#pragma once
// The failures of the socket protocol's blocks. A transport tells a damaged or hostile block
// (EInvalidDataPacket, always "Invalid data packet") apart from a well-formed request the
// interpreter cannot serve (EInterpreterError), so it can drop the connection on the first and
// answer the second. ESocketConnectionError is a failure of the connection itself (no address,
// a socket error, a short read); the transport is closed when it happens.

#include "runtime/core/Exceptions.h"

#include <string_view>

namespace kv {

KV_EXCEPTION_CLASS(EInterpreterError, Exception);
KV_EXCEPTION_CLASS(EInvalidDataPacket, Exception);
KV_EXCEPTION_CLASS(ESocketConnectionError, Exception);

inline constexpr std::string_view kInvalidDataPacket = "Invalid data packet";

[[noreturn]] inline void throwInvalidDataPacket()
{
    throw EInvalidDataPacket(std::string(kInvalidDataPacket));
}

} // namespace kv
