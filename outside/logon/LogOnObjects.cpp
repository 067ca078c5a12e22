/*
 * Fills the dispatch tables of the four child objects that the log-on server hands out. Each table
 * is built once, in a function-local static on first use, and shared by every instance of its
 * class. Every entry reaches state only through the child's TLogOnServer, so each call reads that
 * server's current SignedSession, ProductInfo or last failure. Queries go to the server's link
 * with the session descriptor. Two recordset methods hand the link's error result back through a
 * by-reference argument; the company list and the help file throw std::runtime_error with its text
 * instead.
 */
#include "outside/logon/LogOnObjects.h"

#include "outside/logon/SessionLink.h"
#include "outside/logon/TLogOnServer.h"
#include "platform/db/HexText.h"
#include "platform/logon/LogOnMethods.h"
#include "platform/result/TVarResult.h"
#include "runtime/data/Recordset.h"
#include "runtime/text/Text.h"

#include <stdexcept>
#include <vector>

namespace kv::logond {

namespace {

// A member without arguments answers both as a method and as a property: callers use either.
template <class T, class F>
void addValue(DispatchTableOf<T>& table, DispId id, std::string_view name, F fn)
{
    // Both entries share one id and name; the method form accepts no arguments and wraps fn's
    // value in a Variant.
    table.method(id, name, 0, [fn](T& self, const DispatchArgs&) { return Variant(fn(self)); });
    table.getter(id, name, [fn](T& self) { return fn(self); });
}

// The recordset of a query, its error result in the by-reference argument `out` when given.
Variant WithResult(const DispatchArgs& args, std::size_t out, const Variant& data, const Variant& result)
{
    // The result is written only when the caller passed that argument by reference; otherwise it
    // is dropped, and the caller sees only the rows, even on failure.
    if (args.has(out) && args.isByRef(out)) args.setOut(out, result);
    return data;
}

Variant Companies(TLogOnServer& server)
{
    Variant result;
    const Variant rows = server.Link().GetUserCompanies(server.Session().descriptor, result);
    // Unlike the recordset methods, a failed query throws, so the caller gets the error text
    // rather than an empty list.
    if (IsFailedVResult(result)) throw std::runtime_error(ErrorResultText(result));
    std::vector<Variant> companies;
    // Each row becomes a two-element array, name then id: a row with NombreEmpresa "X" and
    // IdEmpresa 7 gives ["X", 7]. A missing or empty recordset leaves the list empty.
    if (RecordsetRef records = VarToRecordsetRef(rows); records && records->RecordCount() > 0)
        for (records->MoveFirst(); !records->Eof(); records->MoveNext())
            companies.push_back(VarArrayOf({Variant(VarToStr(records->Value("NombreEmpresa"))),
                                            Variant(records->Value("IdEmpresa").toInt32())}));
    return VarArrayOf(companies);
}

// The help file of a module: its ArchivoAyuda in the modules list; empty when not listed.
std::string HelpFileOf(TLogOnServer& server, std::int32_t module)
{
    Variant result;
    const Variant modules = server.Link().GetModules(server.Session().descriptor, result);
    if (IsFailedVResult(result)) throw std::runtime_error(ErrorResultText(result));
    RecordsetRef records = VarToRecordsetRef(modules);
    if (!records || records->RecordCount() == 0) return {};
    // The first row whose NumeroModulo equals the module wins; later rows with the same number are
    // never read.
    for (records->MoveFirst(); !records->Eof(); records->MoveNext())
        if (records->Value("NumeroModulo").toInt32() == module)
            return text::trim(VarToStr(records->Value("ArchivoAyuda")));
    return {};
}

} // namespace

const DispatchTable& LogOnUser::dispatchTable() const noexcept
{
    namespace m = logon::user_method;
    static const DispatchTableOf<LogOnUser> table = [] {
        DispatchTableOf<LogOnUser> t("TalvoCli.LogOnUser");
        // Argument 0 is the current password and argument 1 the new one; both are enciphered
        // before being sent with the session descriptor.
        t.method(m::ChangePassword, "ChangePassword", 2, [](LogOnUser& u, const DispatchArgs& args) {
            TLogOnServer& server = u.Server();
            const std::string next = args.get<std::string>(1);
            const bool changed = server.Link().ChangePassword(server.Session().descriptor,
                                                              server.Encipher(args.get<std::string>(0)),
                                                              server.Encipher(next));
            // The text sent may be what the server stores: the session keeps one of its own, never
            // sent before, for its next sign-ons and the sibling programs.
            if (changed) server.PasswordChanged(server.Encipher(next));
            // Returns the link's verdict; on false the session's password is left untouched.
            return changed;
        });
        addValue(t, m::UserName, "UserName", [](LogOnUser& u) { return u.Server().Session().account; });
        // Runs the query anew on each read, so reading this property can throw.
        addValue(t, m::UserCompanies, "UserCompanies", [](LogOnUser& u) { return Companies(u.Server()); });
        addValue(t, m::UserText2, "UserText2", [](LogOnUser&) { return std::string(); });
        addValue(t, m::PlatformAccount, "PlatformAccount",
                 [](LogOnUser& u) { return !u.Server().Session().accountFlag; });
        addValue(t, m::CommandLineUser, "CommandLineUser", [](LogOnUser& u) { return u.Server().Session().user; });
        addValue(t, m::EncryptedPassword, "EncryptedPassword",
                 [](LogOnUser& u) { return TextToHex(u.Server().Session().encipheredPassword); });
        return t;
    }();
    return table;
}

const DispatchTable& LogOnCompany::dispatchTable() const noexcept
{
    namespace m = logon::company_method;
    static const DispatchTableOf<LogOnCompany> table = [] {
        DispatchTableOf<LogOnCompany> t("TalvoCli.LogOnCompany");
        // Argument 0 is not read; an optional argument 1 receives the query's result.
        t.method(m::ModulesRecordset, "ModulesRecordset", Arity(1, 2), [](LogOnCompany& c, const DispatchArgs& args) {
            Variant result;
            const Variant rows = c.Server().Link().GetModules(c.Server().Session().descriptor, result);
            return WithResult(args, 1, rows, result);
        });
        // Argument 1 is the value passed to GetMenuItems; argument 0 is not read, and an optional
        // argument 2 receives the result.
        t.method(m::MenuItems, "MenuItems", Arity(2, 3), [](LogOnCompany& c, const DispatchArgs& args) {
            Variant result;
            const Variant rows =
                c.Server().Link().GetMenuItems(c.Server().Session().descriptor, args.get<std::int32_t>(1), result);
            return WithResult(args, 2, rows, result);
        });
        // Unlike the two methods above, errors throw here instead of being returned, and an
        // unlisted module gives an empty string.
        t.method(m::HelpFileName, "HelpFileName", 2, [](LogOnCompany& c, const DispatchArgs& args) {
            return HelpFileOf(c.Server(), args.get<std::int32_t>(1));
        });
        addValue(t, m::CompanyId, "CompanyId", [](LogOnCompany& c) {
            const std::int32_t id = c.Server().Session().companyId;
            // A positive id becomes its decimal text (7 gives "7"); zero or a negative id gives an
            // empty string.
            return id > 0 ? std::to_string(id) : std::string();
        });
        addValue(t, m::CompanyName, "CompanyName", [](LogOnCompany& c) { return c.Server().Session().companyName; });
        addValue(t, m::CompanyHint, "CompanyHint", [](LogOnCompany& c) {
            const SignedSession& session = c.Server().Session();
            // Name "A" and installation "B" give "A - B"; an empty installation still leaves the
            // separator, "A - ".
            return session.companyName + " - " + session.installation;
        });
        addValue(t, m::ClientDescriptor, "ClientDescriptor",
                 [](LogOnCompany& c) { return c.Server().Session().descriptor; });
        return t;
    }();
    return table;
}

const DispatchTable& LogOnSessionFacts::dispatchTable() const noexcept
{
    namespace m = logon::session_method;
    // Copied into each entry by value, so the built entries do not depend on this call's frame.
    const auto product = [](LogOnSessionFacts& s) -> const ProductInfo& { return s.Server().Product(); };
    static const DispatchTableOf<LogOnSessionFacts> table = [&] {
        DispatchTableOf<LogOnSessionFacts> t("TalvoCli.LogOnSession");
        addValue(t, m::CountryCode, "CountryCode", [product](LogOnSessionFacts& s) { return product(s).countryCode; });
        addValue(t, m::SystemKind, "SystemKind", [product](LogOnSessionFacts& s) { return product(s).systemType; });
        addValue(t, m::PictureVariant, "PictureVariant",
                 [product](LogOnSessionFacts& s) { return Variant(product(s).category); });
        return t;
    }();
    return table;
}

const DispatchTable& LogOnErrorInfo::dispatchTable() const noexcept
{
    // DetailFor declares two arguments but reads neither: it returns the server's last failure
    // whatever is asked.
    static const DispatchTableOf<LogOnErrorInfo> table =
        DispatchTableOf<LogOnErrorInfo>("TalvoCli.LogOnErrorInfo")
            .method(logon::error_info_method::DetailFor, "DetailFor", 2,
                    [](LogOnErrorInfo& e, const DispatchArgs&) { return e.Server().LastFailure(); });
    return table;
}

} // namespace kv::logond
