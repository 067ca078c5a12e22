/*
 * Turns one caught platform exception into an error result for an installation key, and records it
 * to a log or to the exception-registration server. GenerarVResult is the entry point: it passes
 * some exception kinds through or drops them. For the rest, ErrorCode maps the exception to a
 * message code and "~" parameters, and the catalogue (or an ETalvo's own result) builds the
 * TVarResult. Record writes that result when its event letter is enabled, and any failure along
 * the way becomes a fixed failure result. Parameters come from the names quoted in the message,
 * and for some codes these are translated into dictionary titles.
 */
#include "platform/except/TExceptionDriver.h"

#include "platform/except/CatalogueResult.h"
#include "platform/except/DictionaryLabels.h"
#include "platform/except/ETalvo.h"
#include "platform/except/ExceptionClasses.h"
#include "platform/except/ExceptionCodeTables.h"
#include "platform/except/ExceptionRegistrar.h"
#include "platform/log/TLogFile.h"
#include "platform/result/PlatformExceptions.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

constexpr const char* kLogLine =
    "Terminal: %-10s - Usuario: %-15s - Empresa: %-20s - Componente: %-30s - Método: %-35s  - Título: %-25s - "
    "Mensaje: %-60s - Más información: %-60s";
constexpr const char* kRecordingFailed = "Falló la registración de la Excepción";
constexpr const char* kRecordingFailedAfterFailure = "Falló la registración de la Excepción.";
constexpr const char* kConversionFailed = "Falló la creación de la Excepción.";
constexpr const char* kDriverMethod = "GenerarVResult";
constexpr const char* kUnknown = "Excepción desconocida";   // a throw of something that is no exception

constexpr std::uint32_t kOleDbProviderCodes[] = {0x80040E14u, 0x80040E2Fu};
// SQLServerErrorCode requires the exception's Source to equal this text exactly, case included.
constexpr const char* kSqlServerSource = "Microsoft OLE DB Provider for SQL Server";

// Only ASCII letters are upper-cased, which is enough for class names compared against the
// upper-case tables.
std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view part)
{
    // Both sides are folded with text::fold before the substring search, so the tables' texts
    // match whatever their case in the message.
    return text::fold(text).find(text::fold(part)) != std::string::npos;
}

std::int32_t firstMatch(std::string_view message, std::span<const except_tables::TextCode> texts)
{
    for (const auto& row : texts)
        if (containsIgnoringCase(message, row.text))
            return row.code;
    return 0;
}

// The event letter (a Latin-1 character) as UTF-8 text.
std::string eventLetter(char letter)
{
    const auto c = static_cast<unsigned char>(letter);
    if (c < 0x80)
        return std::string(1, letter);
    // This is the two-byte UTF-8 form of a Latin-1 byte; e.g. 0xE9 gives 0xC3 0xA9.
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

std::string textOf(const std::exception& error) { return error.what(); }

} // namespace

std::string JoinDelimited(const std::vector<std::string>& items)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += '~';
        const std::string& item = items[i];
        bool quote = false;
        for (unsigned char c : item)
            quote = quote || c <= ' ' || c == '"' || c == '~';
        if (!quote) {
            joined += item;
            continue;
        }
        // Inside quotes each double quote is doubled; e.g. the items a b, x"y and z join to "a
        // b"~"x""y"~z.
        joined += '"';
        for (char c : item) {
            if (c == '"')
                joined += '"';
            joined += c;
        }
        joined += '"';
    }
    return joined;
}

std::string TExceptionDriver::FormatLogLine(const std::string& Terminal, const std::string& User,
                                            const std::string& Company, const std::string& Component,
                                            const std::string& Method, const std::string& Title,
                                            const std::string& Message, const std::string& NativeMessage)
{
    return Format(kLogLine, {Terminal, User, Company, Component, Method, Title, Message, NativeMessage});
}

std::vector<std::string> TExceptionDriver::ExtractQuotedNames(std::string_view Message)
{
    std::vector<std::string> names;
    std::string_view rest = Message;
    for (auto open = rest.find_first_of("'\""); open != std::string_view::npos; open = rest.find_first_of("'\"")) {
        // An opening quote that is the last character ends the scan without adding a name.
        if (open + 1 == rest.size())
            break;
        // Only the same quote character closes a name, so a ' inside "..." is kept as part of the
        // name.
        const auto close = rest.find(rest[open], open + 1);
        // An unclosed quote adds an empty name, and the scan resumes just after it; e.g. it's
        // yields one empty name, while Invalid column name 'Foo'. yields Foo.
        if (close == std::string_view::npos) {
            names.emplace_back();
            rest = rest.substr(open + 1);
            continue;
        }
        names.emplace_back(rest.substr(open + 1, close - open - 1));
        rest = rest.substr(close + 1);
    }
    return names;
}

std::string TExceptionDriver::DatasetLabel(const std::string& Name)
{
    // Titles come from the installed DictionaryLabelSource with this driver's Key: the
    // installation's dictionary, or in tests whatever ScopedDictionaryLabelSource put in place.
    return dictionaryLabelSource().Label(Key, DictionaryLabelKind::Dataset, Name);
}

std::string TExceptionDriver::FieldLabel(const std::string& Name)
{
    return dictionaryLabelSource().Label(Key, DictionaryLabelKind::Field, Name);
}

std::vector<std::string> TExceptionDriver::TranslateMessageNames(const std::vector<std::string>& List, std::int32_t Code)
{
    // Only codes 153 and 155 to 157 need a third name; when the message quotes fewer than three
    // names, an EListError like a list's bounds error is raised.
    auto third = [&List]() -> const std::string& {
        if (List.size() < 3)
            throw EListError(Format("List index out of bounds (%d)", {2}));
        return List[2];
    };
    switch (Code) {
    // These codes take no parameters; 153 turns the third quoted name into a field title, 155 to
    // 157 turn it into a dataset title, and any other code keeps every quoted name as it is.
    case 144: case 150: case 158: case 161: return {};
    case 153: return {FieldLabel(third())};
    case 155: case 156: case 157: return {DatasetLabel(third())};
    default: return List;
    }
}

std::string TExceptionDriver::MessageParams(std::string_view Message, std::int32_t Code)
{
    // For example, with code 154 and the message Invalid column name 'Foo'. the parameters are
    // just Foo.
    return JoinDelimited(TranslateMessageNames(ExtractQuotedNames(Message), Code));
}

std::int32_t TExceptionDriver::SQLServerErrorCode()
{
    // Only an EOleException whose Source is the SQL Server provider is read; its code picks the
    // text table its message is tested against, and no matching text gives 0.
    const auto* ole = dynamic_cast<const EOleException*>(&E);
    if (!ole || ole->Source() != kSqlServerSource)
        return 0;
    const auto hresult = static_cast<std::uint32_t>(ole->ErrorCode());
    for (auto code : kOleDbProviderCodes)
        if (hresult == code)
            return firstMatch(ole->Message(), except_tables::IntegrityTexts());
    if (hresult == 0x80040E07u)
        return firstMatch(ole->Message(), except_tables::ConversionTexts());
    if (hresult == 0x80004005u)
        return firstMatch(ole->Message(), except_tables::GeneralTexts());
    return 0;
}

void TExceptionDriver::ErrorCode(std::int32_t& Code, std::string& Params)
{
    // Both outputs are reset first, so an early return leaves code 0 and no parameters.
    Code = 0;
    Params.clear();
    const std::string name = upperAscii(E.ClassName());
    // EDBEngineError and its subclasses get code 0, and GenerarVResult then asks the catalogue
    // with code 0.
    if (E.InheritsFrom("EDBEngineError"))
        return;
    if (const auto* io = dynamic_cast<const EInOutError*>(&E)) {
        Code = except_tables::InOutErrorCode(io->ErrorCode());
    } else if (const auto* ole = dynamic_cast<const EOleException*>(&E); ole && name == "EOLEEXCEPTION") {
        const auto hresult = static_cast<std::uint32_t>(ole->ErrorCode());
        // A SQL Server code whose text matches nothing, or whose Source differs, gives 0 and falls
        // through to the class-name lookup below, e.g. 62 for EOLEEXCEPTION.
        Code = except_tables::IsSqlServerMessageCode(hresult) ? SQLServerErrorCode()
                                                              : except_tables::OleExceptionCode(hresult);
        // A deadlock message overrides whatever code was found, and the parameters are then built
        // for that code.
        if (E.Message().find("deadlock victim") != std::string::npos)
            Code = 147;
        if (Code != 0)
            Params = MessageParams(E.Message(), Code);
    } else if (const auto* sys = dynamic_cast<const EOleSysError*>(&E); sys && name == "EOLESYSERROR") {
        Code = except_tables::OleSysErrorCode(static_cast<std::uint32_t>(sys->ErrorCode()));
    } else if (name == "EDATABASEERROR") {
        Code = E.Message().find("is not a valid") != std::string::npos  ? 132
               : E.Message().find("Multiple-step") != std::string::npos ? 176
                                                                         : 127;
    } else if (name == "EINVALIDGRAPHIC") {
        Code = E.Message().find("clipboard") != std::string::npos ? 133 : 49;
    }
    // The second stage runs only when the first found nothing, so a class that gets a specific
    // code above never reaches its class-name row.
    if (Code != 0)
        return;
    if (const auto* talvo = dynamic_cast<const ETalvo*>(&E); talvo && name == "ETALVO") {
        // An ETalvo keeps the code its catalogue result already carries, while an EKovexControl
        // supplies both the code and the parameters.
        Code = talvo->Result()->ErrorCode;
    } else if (const auto* control = dynamic_cast<const EKovexControl*>(&E); control && name == "EKOVEXCONTROL") {
        Code = control->Code();
        Params = control->Value();
    } else {
        Code = except_tables::ClassNameCode(name);
    }
}

void TExceptionDriver::Record(const TVarResult& result, const Recording& where, const std::exception* failure)
{
    // With UseProcessLog the record is a log line, written as ltFail with the exception when
    // `failure` is given and as ltMsg otherwise; the registration server is not called.
    if (where.UseProcessLog) {
        const std::string line = FormatLogLine(where.Terminal, where.User, where.Company, where.Component, where.Method,
                                               result.Title, result.Message, result.NativeMessage);
        if (failure)
            LogFile().WriteException(ltFail, line, *failure);
        else
            LogFile().WriteLog(ltMsg, line);
        return;
    }
    Variant answer;
    // The registrar object lives only for this statement, and the event letter is sent to it as
    // UTF-8 text.
    const std::int32_t hresult = CreateExceptionRegistrar()->RegisterException(
        Key, where.User, where.Terminal, where.Company, eventLetter(result.EventType), result.ErrorType,
        where.Component, where.Method, result.Message, result.NativeMessage, result.ErrorCode, answer);
    // A negative HRESULT becomes an EOleSysError that carries it; otherwise the server's answer is
    // passed to CheckVResult.
    if (hresult < 0)
        throw EOleSysError(Format("OLE error %.8X", {hresult}), hresult);
    CheckVResult(answer);
}

void TExceptionDriver::GenerarVResult(const std::string& User, const std::string& Company, Variant& VResult,
                                      bool UseProcessLog, bool RecordEventT, bool RecordEventL, bool RecordEventS,
                                      const std::string& Method, const std::string& Component,
                                      const std::string& Terminal)
{
    // The caller's identity is gathered once, so the normal path and the failure path record the
    // same data.
    const Recording where{User, Company, Terminal, Component, Method, UseProcessLog};
    std::shared_ptr<const TVarResult> result;
    std::string failure;
    try {
        const std::string name = upperAscii(E.ClassName());
        // An EInfoVResult already holds the answer, and it is passed through untouched.
        if (const auto* info = dynamic_cast<const EInfoVResult*>(&E); info && name == "EINFOVRESULT") {
            VResult = info->VResult();
            return;
        }
        // Aborts and external exceptions leave VResult as the caller had it, and are neither
        // logged nor recorded here.
        if (E.InheritsFrom("EAbort") || E.InheritsFrom("EExternalException"))
            return;
        if (const auto* autoDestroy = dynamic_cast<const EAutoDestroy*>(&E); autoDestroy && name == "EAUTODESTROY") {
            // The object is freed or posted for release, and no result is produced.
            autoDestroy->ReleaseObject();
            return;
        }
        std::int32_t code = 0;
        std::string params;
        ErrorCode(code, params);
        // An ETalvo's catalogue result was made under kNoKey when it was raised, and it is used as
        // it is, not rebuilt for this Key.
        if (const auto* talvo = dynamic_cast<const ETalvo*>(&E); talvo && name == "ETALVO")
            result = talvo->Result();
        else
            result = VResultFromCatalogue(Key, Component, Method, params, E.Message(), code);

        const char event = result->EventType;
        // Only letters T, L and S with their flag set are recorded; e.g. event 'L' with
        // RecordEventL false goes straight to the result.
        if ((event == 'T' && RecordEventT) || (event == 'L' && RecordEventL) || (event == 'S' && RecordEventS)) {
            try {
                Record(*result, where, nullptr);
            } catch (const std::exception& error) {
                // A recording failure replaces the error result entirely with a fixed result
                // naming this method and the platform component.
                FixedFailureResult(kRecordingFailed, textOf(error), kDriverMethod, kPlatformComponent)->ToVResult(VResult);
                return;
            } catch (...) {
                FixedFailureResult(kRecordingFailed, kUnknown, kDriverMethod, kPlatformComponent)->ToVResult(VResult);
                return;
            }
        }
        result->ToVResult(VResult);
        return;
    } catch (const std::exception& error) {
        // Any other failure is recorded with the result built so far, or with an empty one if the
        // failure came before the result existed; when that recording succeeds, the
        // conversion-failure result below is answered.
        failure = textOf(error);
        try {
            Record(result ? *result : TVarResult(), where, &error);
        } catch (const std::exception& recording) {
            FixedFailureResult(kRecordingFailedAfterFailure, textOf(recording), kDriverMethod, kPlatformComponent)
                ->ToVResult(VResult);
            return;
        } catch (...) {
            FixedFailureResult(kRecordingFailedAfterFailure, kUnknown, kDriverMethod, kPlatformComponent)->ToVResult(VResult);
            return;
        }
    } catch (...) {
        failure = kUnknown;
    }
    // This is reached after a std::exception that was recorded, or after a throw of something that
    // is not a std::exception, which is not recorded.
    FixedFailureResult(kConversionFailed, failure, kDriverMethod, kPlatformComponent)->ToVResult(VResult);
}

} // namespace kv
