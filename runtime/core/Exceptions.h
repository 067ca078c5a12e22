/*
 * Every class overrides both ClassName and InheritsFrom, and each InheritsFrom checks its own name
 * before handing the question to its base, so a query climbs the ancestry until a name matches or
 * Exception answers false. Most classes come from the two macros, which add only a name, or a name
 * plus a stored error code. EOleException is written by hand because it also carries a source and
 * help reference. The message is stored once, and what() reads the same string.
 */
#pragma once
// The exception classes of the platform, shaped after the Delphi run-time library: every class
// answers its own name through ClassName() (handlers map failures by exact class name) and can be
// asked whether it is, or descends from, a class of a given name.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace kv {

class Exception : public std::exception {
public:
    // The message defaults to empty, so a class can be thrown with no text.
    explicit Exception(std::string message = {}) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    // The returned pointer points into message_ and becomes invalid after setMessage or
    // destruction.
    const char* what() const noexcept override { return message_.c_str(); }

    // A handler that holds an Exception& still gets the most derived name, because each class
    // overrides this.
    virtual const char* ClassName() const noexcept { return "Exception"; }
    // True when this class or one of its ancestors is named `name` (compared ignoring ASCII case,
    // as the run-time library compares class names).
    virtual bool InheritsFrom(std::string_view name) const noexcept { return sameName(name, "Exception"); }

protected:
    // It is protected and static so that the macro-generated subclasses can call it without an
    // instance.
    static bool sameName(std::string_view a, std::string_view b) noexcept;

private:
    std::string message_;
};

// Declares an exception class that adds nothing but its name to its base.
#define KV_EXCEPTION_CLASS(Name, Base)                                                                 \
    class Name : public Base {                                                                         \
    public:                                                                                            \
        using Base::Base;                                                                              \
        const char* ClassName() const noexcept override { return #Name; }                              \
        bool InheritsFrom(std::string_view name) const noexcept override                               \
        {                                                                                              \
            return sameName(name, #Name) || Base::InheritsFrom(name);                                  \
        }                                                                                              \
    }

// Declares an exception class carrying one extra integer, the operating-system or COM error code.
#define KV_EXCEPTION_CLASS_WITH_CODE(Name, Base, CodeType)                                             \
    class Name : public Base {                                                                         \
    public:                                                                                            \
        explicit Name(std::string message = {}, CodeType code = 0) : Base(std::move(message)), code_(code) {} \
        CodeType ErrorCode() const noexcept { return code_; }                                          \
        const char* ClassName() const noexcept override { return #Name; }                              \
        bool InheritsFrom(std::string_view name) const noexcept override                               \
        {                                                                                              \
            return sameName(name, #Name) || Base::InheritsFrom(name);                                  \
        }                                                                                              \
                                                                                                       \
    private:                                                                                           \
        CodeType code_;                                                                                \
    }

// Silent exception: handlers pass it on without a message.
KV_EXCEPTION_CLASS(EAbort, Exception);

// Both memory errors answer true to InheritsFrom("EHeapException").
KV_EXCEPTION_CLASS(EHeapException, Exception);
KV_EXCEPTION_CLASS(EOutOfMemory, EHeapException);
KV_EXCEPTION_CLASS(EInvalidPointer, EHeapException);
// The int code is kept as given and read back through ErrorCode().
KV_EXCEPTION_CLASS_WITH_CODE(EInOutError, Exception, int);

// Integer, math, access and stack faults all descend from EExternal, so asking for "EExternal"
// matches any of them. For example, EDivByZero climbs through EIntError to EExternal.
KV_EXCEPTION_CLASS(EExternal, Exception);
KV_EXCEPTION_CLASS(EExternalException, EExternal);
KV_EXCEPTION_CLASS(EIntError, EExternal);
KV_EXCEPTION_CLASS(EDivByZero, EIntError);
KV_EXCEPTION_CLASS(ERangeError, EIntError);
KV_EXCEPTION_CLASS(EIntOverflow, EIntError);
KV_EXCEPTION_CLASS(EMathError, EExternal);
KV_EXCEPTION_CLASS(EInvalidOp, EMathError);
KV_EXCEPTION_CLASS(EZeroDivide, EMathError);
KV_EXCEPTION_CLASS(EOverflow, EMathError);
KV_EXCEPTION_CLASS(EUnderflow, EMathError);
KV_EXCEPTION_CLASS(EAccessViolation, EExternal);
KV_EXCEPTION_CLASS(EPrivilege, EExternal);
KV_EXCEPTION_CLASS(EStackOverflow, EExternal);
KV_EXCEPTION_CLASS(EControlC, EExternal);

KV_EXCEPTION_CLASS(EInvalidCast, Exception);
KV_EXCEPTION_CLASS(EConvertError, Exception);
KV_EXCEPTION_CLASS(EVariantError, Exception);
KV_EXCEPTION_CLASS(EPropReadOnly, Exception);
KV_EXCEPTION_CLASS(EPropWriteOnly, Exception);
KV_EXCEPTION_CLASS(EAssertionFailed, Exception);
KV_EXCEPTION_CLASS(EAbstractError, Exception);
KV_EXCEPTION_CLASS(EIntfCastError, Exception);
KV_EXCEPTION_CLASS(EInvalidContainer, Exception);
KV_EXCEPTION_CLASS(EInvalidInsert, Exception);
KV_EXCEPTION_CLASS(EPackageError, Exception);
KV_EXCEPTION_CLASS(EOutOfResources, Exception);
KV_EXCEPTION_CLASS(ESafecallException, Exception);
KV_EXCEPTION_CLASS(EInvalidArgument, Exception);
// EOSError stores an unsigned code, and EWin32Error extends it, so InheritsFrom("EOSError") is
// true for both.
KV_EXCEPTION_CLASS_WITH_CODE(EOSError, Exception, unsigned);
KV_EXCEPTION_CLASS_WITH_CODE(EWin32Error, EOSError, unsigned);

// Every file and filer error answers true for "EStreamError", and reader and writer errors also
// answer true for "EFilerError".
KV_EXCEPTION_CLASS(EStreamError, Exception);
KV_EXCEPTION_CLASS(EFCreateError, EStreamError);
KV_EXCEPTION_CLASS(EFOpenError, EStreamError);
KV_EXCEPTION_CLASS(EFilerError, EStreamError);
KV_EXCEPTION_CLASS(EReadError, EFilerError);
KV_EXCEPTION_CLASS(EWriteError, EFilerError);
KV_EXCEPTION_CLASS(EClassNotFound, EFilerError);
KV_EXCEPTION_CLASS(EMethodNotFound, EFilerError);

KV_EXCEPTION_CLASS(EListError, Exception);
KV_EXCEPTION_CLASS(EStringListError, Exception);
KV_EXCEPTION_CLASS(EBitsError, Exception);
KV_EXCEPTION_CLASS(EParserError, Exception);
KV_EXCEPTION_CLASS(EInvalidOperation, Exception);
KV_EXCEPTION_CLASS(EThread, Exception);
KV_EXCEPTION_CLASS(EComponentError, Exception);
KV_EXCEPTION_CLASS(EResNotFound, Exception);
KV_EXCEPTION_CLASS(EInvalidImage, Exception);
KV_EXCEPTION_CLASS(ERegistryException, Exception);
KV_EXCEPTION_CLASS(EDateTimeError, Exception);
KV_EXCEPTION_CLASS(EPropertyError, Exception);
KV_EXCEPTION_CLASS(EPropertyConvertError, Exception);

// Update and missing-result-set errors count as EDatabaseError.
KV_EXCEPTION_CLASS(EDatabaseError, Exception);
KV_EXCEPTION_CLASS(EUpdateError, EDatabaseError);
KV_EXCEPTION_CLASS(ENoResultSet, EDatabaseError);

KV_EXCEPTION_CLASS(ESocketError, Exception);

KV_EXCEPTION_CLASS(EOleError, Exception);
KV_EXCEPTION_CLASS(EOleRegistrationError, EOleError);
// The OLE system error stores a signed 32-bit code, and EOleException passes its code here, so
// ErrorCode() answers the same for both.
KV_EXCEPTION_CLASS_WITH_CODE(EOleSysError, EOleError, std::int32_t);

// An automation error with the provider's source text (for example the name of a database
// provider) and help reference, as a COM error object reports it.
class EOleException : public EOleSysError {
public:
    // The message and code are required, while the source and help fields are optional and default
    // to empty or 0.
    EOleException(std::string message, std::int32_t errorCode, std::string source = {},
                  std::string helpFile = {}, int helpContext = 0)
        : EOleSysError(std::move(message), errorCode), source_(std::move(source)),
          helpFile_(std::move(helpFile)), helpContext_(helpContext)
    {
    }
    const std::string& Source() const noexcept { return source_; }
    const std::string& HelpFile() const noexcept { return helpFile_; }
    int HelpContext() const noexcept { return helpContext_; }
    // The macro cannot add the extra fields, so the name and the ancestry chain are repeated by
    // hand.
    const char* ClassName() const noexcept override { return "EOleException"; }
    bool InheritsFrom(std::string_view name) const noexcept override
    {
        // A name match here stops the search; otherwise it goes on through EOleSysError, EOleError
        // and Exception.
        return sameName(name, "EOleException") || EOleSysError::InheritsFrom(name);
    }

private:
    std::string source_;
    std::string helpFile_;
    int helpContext_;
};

} // namespace kv
