#pragma once
// Turns one caught exception into the error result that crosses process and COM boundaries (a
// VResult): decides the message code and the message's parameters from the exception's class, its
// OLE or ADO error code or SQL Server's message text, takes the texts from the installation's
// message catalogue, and records the result where its event type asks (the caller's log, or the
// exception-registration server). A failure of the conversion itself becomes a fixed result with
// code 1000; nothing here raises, except the resolution of the key "NOHAYLLAVE".
//
// One driver per conversion: made with the installation key and the exception (borrowed).

#include "platform/result/TVarResult.h"
#include "runtime/core/Exceptions.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TExceptionDriver {
public:
    TExceptionDriver(std::string Key, const Exception& E) : Key(std::move(Key)), E(E) {}

    const std::string Key;
    const Exception& E;

    void GenerarVResult(const std::string& User, const std::string& Company, Variant& VResult, bool UseProcessLog,
                        bool RecordEventT, bool RecordEventL, bool RecordEventS, const std::string& Method,
                        const std::string& Component, const std::string& Terminal);

    void ErrorCode(std::int32_t& Code, std::string& Params);
    // The code of SQL Server's provider message held by an EOleException; 0 for anything else.
    std::int32_t SQLServerErrorCode();
    // The message's quoted names, as the code wants them, joined by "~".
    std::string MessageParams(std::string_view Message, std::int32_t Code);
    static std::vector<std::string> ExtractQuotedNames(std::string_view Message);
    // EListError when a code that takes the third name finds fewer than three.
    std::vector<std::string> TranslateMessageNames(const std::vector<std::string>& List, std::int32_t Code);
    std::string DatasetLabel(const std::string& Name);
    std::string FieldLabel(const std::string& Name);
    static std::string FormatLogLine(const std::string& Terminal, const std::string& User, const std::string& Company,
                                     const std::string& Component, const std::string& Method, const std::string& Title,
                                     const std::string& Message, const std::string& NativeMessage);

private:
    struct Recording {
        const std::string& User;
        const std::string& Company;
        const std::string& Terminal;
        const std::string& Component;
        const std::string& Method;
        bool UseProcessLog;
    };
    // To the caller's log, or to the registration server, whose failure raises.
    void Record(const TVarResult& result, const Recording& where, const std::exception* failure);
};

// "~"-joined with the string list's delimited-text quoting: an item holding a blank, a control
// character, a double quote or "~" goes between double quotes, inner quotes doubled.
std::string JoinDelimited(const std::vector<std::string>& items);

} // namespace kv
