#pragma once
// A failure told to a caller without the server's layout. The exception's message is what the caller
// gets (it names a file by its name alone); the full path rides inside the exception as a nested
// LogOnlyDetail, which TLogFile::WriteException adds to the log line and nothing else reads. Code
// that copies the message into another exception loses the detail, never leaks it.

#include <exception>
#include <stdexcept>
#include <string>

namespace kv {

class LogOnlyDetail : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws `error` (any copyable, non-final exception class) with `detail` nested in it.
template <class E>
[[noreturn]] void ThrowWithLogDetail(E error, const std::string& detail)
{
    try {
        throw LogOnlyDetail(detail);
    } catch (...) {
        std::throw_with_nested(std::move(error));
    }
}

// The detail `error` carries for the log; empty when it carries none.
inline std::string LogDetailOf(const std::exception& error)
{
    const auto* nested = dynamic_cast<const std::nested_exception*>(&error);
    if (!nested || !nested->nested_ptr()) return {};
    try {
        nested->rethrow_nested();
    } catch (const LogOnlyDetail& detail) {
        return detail.what();
    } catch (...) {
    }
    return {};
}

} // namespace kv
