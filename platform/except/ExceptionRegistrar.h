#pragma once
// The exception-registration server: a program outside the system that records the failures the
// server objects report. It is reached as a class by its CLSID; the process that hosts it (or a
// test) registers a factory for that CLSID, and the driver creates one object per registration and
// releases it after the call. With no factory registered, creating it fails as COM does for a class
// that is not registered.

#include "runtime/com/ComErrors.h"   // REGDB_E_CLASSNOTREG
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view CLSID_ExceptionRegistrar = "{B63BD3BA-63E1-41F8-98F0-152F132AC263}";
inline constexpr std::string_view IID_IExceptionRegistrar = "{3F85FD4A-9D3E-48CC-9C67-CDED315134AF}";

// The server's interface (its first own method). Texts are UTF-8 here; wide on the server's wire.
class IExceptionRegistrar {
public:
    virtual ~IExceptionRegistrar() = default;
    // Answers the call's HRESULT (negative: failure). `VResult` receives an empty or a successful
    // result; anything else is the server's own failure.
    virtual std::int32_t RegisterException(const std::string& Key, const std::string& User, const std::string& Terminal,
                                           const std::string& Company, const std::string& EventType,
                                           std::int32_t ErrorType, const std::string& Component,
                                           const std::string& Method, const std::string& Message,
                                           const std::string& NativeMessage, std::int32_t ErrorCode,
                                           Variant& VResult) = 0;
};

using ExceptionRegistrarFactory = std::function<std::unique_ptr<IExceptionRegistrar>()>;

// Registers the class for this process (an empty factory removes it); answers the previous one.
ExceptionRegistrarFactory RegisterExceptionRegistrarClass(ExceptionRegistrarFactory factory);
// A new object of the class; EOleSysError "Class not registered" (REGDB_E_CLASSNOTREG) without one.
std::unique_ptr<IExceptionRegistrar> CreateExceptionRegistrar();

// Puts another factory in place for a scope (tests).
class ScopedExceptionRegistrarClass {
public:
    explicit ScopedExceptionRegistrarClass(ExceptionRegistrarFactory factory)
        : previous_(RegisterExceptionRegistrarClass(std::move(factory)))
    {
    }
    ~ScopedExceptionRegistrarClass() { RegisterExceptionRegistrarClass(std::move(previous_)); }
    ScopedExceptionRegistrarClass(const ScopedExceptionRegistrarClass&) = delete;
    ScopedExceptionRegistrarClass& operator=(const ScopedExceptionRegistrarClass&) = delete;

private:
    ExceptionRegistrarFactory previous_;
};

} // namespace kv
