/*
 * Turns late-binding failures into the runtime's exceptions and prepares caller text for error
 * messages. codeText gives the system wording for known status codes, and raiseInvokeFailure
 * chooses between EOleException and EOleSysError from the call's status.
 */
#include "runtime/com/ComErrors.h"

#include <cstdio>

namespace kv {
namespace {

// The system's own texts for the codes late binding and class lookup produce.
std::string codeText(HResult hr)
{
    switch (hr) {
    case DISP_E_UNKNOWNNAME: return "Unknown name.";
    case DISP_E_MEMBERNOTFOUND: return "Member not found.";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters.";
    case DISP_E_TYPEMISMATCH: return "Type mismatch.";
    case DISP_E_OVERFLOW: return "Out of present range.";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found.";
    case E_NOINTERFACE: return "No such interface supported";
    case E_FAIL: return "Unspecified error";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    case CLASS_E_CLASSNOTAVAILABLE: return "ClassFactory cannot supply requested class";
    case CO_E_CLASSSTRING: return "Invalid class string";
    default: {
        char text[32];
        // Any other code prints as eight upper-case hex digits, so 0x1234ABCD becomes "OLE error
        // 1234ABCD": 18 characters plus the terminator fit in 32 bytes.
        std::snprintf(text, sizeof text, "OLE error %08X", static_cast<unsigned>(hr));
        return text;
    }
    }
}

} // namespace

std::string quotedForMessage(std::string_view text)
{
    // The limit counts bytes of the view: a 64-byte text is still quoted, while a 65-byte one
    // becomes the fixed phrase.
    if (text.size() > 64)
        return "the given text";
    std::string quoted = "\"" + std::string(text) + "\"";
    for (char& c : quoted)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return quoted;
}

void raiseInvokeFailure(HResult hr, const ExcepInfo& info)
{
    if (hr == DISP_E_EXCEPTION)
        throw EOleException(info.description, info.scode != S_OK ? info.scode : hr, info.source);
    throw EOleSysError(info.description.empty() ? codeText(hr) : info.description, hr);
}

} // namespace kv
