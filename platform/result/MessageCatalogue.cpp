// The message catalogue: one record per error code (fields ErrorCode, Title, Message, HelpName,
// HelpContext, Buttons, ErrorType, Evento) in a persisted recordset; and the "~" arguments.

#include "platform/result/TVarResult.h"

#include "runtime/core/Exceptions.h"
#include "runtime/delphi/Delphi.h"

#include <vector>

namespace kv {

namespace {

// FormatVResultMessage takes at most this many "~"-separated arguments; with more, the message is
// left unformatted.
constexpr std::size_t kMaxArguments = 12;

// The fields of one catalogue record, converted from the recordset's variants.
struct CatalogueRecord {
    std::string title, message, helpName;
    std::int32_t helpContext = 0, buttons = 0, errorType = 0;
    char eventType = '\0';
};

// A Null field reads as 0, and `given` tells a Null apart from a stored 0.
std::int32_t integerOrZero(const Variant& v, bool* given = nullptr)
{
    if (given) *given = !v.isNull();
    return v.isNull() ? 0 : v.toInt32();
}

// The filter compares ErrorCode with the code written as quoted text.
void filterByCode(Recordset& rs, std::int32_t code)
{
    rs.setFilter(Variant("ErrorCode ='" + std::to_string(code) + "'"));
}

CatalogueRecord readRecord(const std::filesystem::path& catalogue, std::int32_t code)
{
    RecordsetRef rs = Recordset::FromFile(catalogue);
    filterByCode(*rs, code);
    // A code without a record falls back to a generic record, 1000 for codes above 999 and 0
    // otherwise: 4321 reads record 1000 and 42 reads record 0.
    if (rs->RecordCount() == 0) filterByCode(*rs, code > 999 ? 1000 : 0);
    // No record, or more than one, after the fallback is an error.
    if (rs->RecordCount() != 1) throw Exception("The catalogue has no single record for the code");
    rs->MoveFirst();
    CatalogueRecord r;
    r.title = VarToStr(rs->Value("Title"));
    r.message = VarToStr(rs->Value("Message"));
    r.helpName = VarToStr(rs->Value("HelpName"));
    r.helpContext = integerOrZero(rs->Value("HelpContext"));
    r.buttons = integerOrZero(rs->Value("Buttons"));
    bool typeGiven = false;
    r.errorType = integerOrZero(rs->Value("ErrorType"), &typeGiven);
    // The type's default title is used only when ErrorType is not Null and Title is empty.
    if (typeGiven && r.title.empty()) r.title = TVarResult::DefaultTitle(r.errorType);
    // eventType holds a single char taken from the text of Evento.
    r.eventType = com_detail::firstCharAsLatin1(VarToStr(rs->Value("Evento")));
    return r;
}

} // namespace

std::shared_ptr<TVarResult> TVarResult::CreateFromCatalogue(const std::filesystem::path& catalogue,
                                                           std::string component, std::string method,
                                                           std::int32_t errorCode, std::string nativeMessage,
                                                           std::string_view arguments,
                                                           std::shared_ptr<ObjectList> stackErrors)
{
    CatalogueRecord r;
    try {
        r = readRecord(catalogue, errorCode);
    } catch (const std::exception&) {
        throw Exception("Fallo la creacion de la Excepcion");
    }
    // The message is formatted before the result is built, so the result holds the final text.
    FormatVResultMessage(r.message, arguments);
    return std::make_shared<TVarResult>(r.errorType, std::move(component), std::move(method), errorCode,
                                        std::move(r.title), std::move(r.message), std::move(nativeMessage),
                                        std::move(r.helpName), r.helpContext, r.buttons, r.eventType,
                                        std::move(stackErrors));
}

void TVarResult::FormatVResultMessage(std::string& message, std::string_view arguments)
{
    std::vector<FormatArg> pieces;
    // With no arguments the message still goes through Format, with an empty list.
    if (!arguments.empty()) {
        std::size_t start = 0;
        // Each '~' ends one argument: "a~b~c" gives "a", "b" and "c".
        for (std::size_t tilde; (tilde = arguments.find('~', start)) != std::string_view::npos; start = tilde + 1) {
            // Twelve arguments are the limit. A thirteenth one, found as another '~' here or as
            // the text after the twelfth below, returns with the message untouched.
            if (pieces.size() == kMaxArguments) return;
            pieces.emplace_back(arguments.substr(start, tilde - start));
        }
        if (pieces.size() == kMaxArguments) return;
        std::string_view last = arguments.substr(start);
        // Only the last argument is cut at its first newline: "x~y\nz" gives "x" and "y".
        pieces.emplace_back(last.substr(0, last.find('\n')));
    }
    try {
        // If Format fails, message keeps its unformatted text.
        message = Format(message, pieces);
    } catch (const std::exception&) {
        // A message that does not fit its arguments is shown as it stands.
    }
}

} // namespace kv
