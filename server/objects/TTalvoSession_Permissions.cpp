// A session's rights as its programs ask for them: one action (CanI), the permission array of a
// program's actions (GetAccessInformation), the three values themselves (GetAccessibility), and
// the programs of the session that are running (RegisterApp, UnRegisterApp), on which the answers
// for an installation's processes depend.
//
// The permission array is a two-dimensional array [0..1, columns]: row 0 holds the action numbers,
// row 1 receives the answers. Its first number is also the number of the asking program.

#include "server/objects/TTalvoSession.h"

#include "platform/except/ETalvo.h"
#include "platform/result/PlatformExceptions.h"
#include "runtime/variant/VariantErrors.h"
#include "server/objects/ITalvoData.h"
#include "server/objects/TTalvoSessionCalls.h"
#include "server/objects/TTalvoSessionDispatch.h"
#include "server/system/AccessBitmaps.h"

#include <vector>

namespace kv::objects {

namespace {

// The error code FillPermissions' neighbour GetAccesInformationForCompany raises when a company
// lacks either connection string.
constexpr std::int32_t NoCompanyConnection = 1015;

// The columns of a permission array whose shape was checked; empty when there is none to answer.
struct Columns {
    // Lowest and highest index of the second dimension, both inclusive.
    std::int32_t first;
    std::int32_t last;
    // Empty when the dimension has no columns, for example bounds 0..-1. A last index below zero
    // also counts as empty, so bounds -2..-1 give no answers.
    bool empty() const noexcept { return last < 0 || last < first; }
};

// Dimensions are numbered from 1. The first must hold exactly the two rows 0 and 1; any other
// shape throws EInvalidArgument, which FailFrame turns into the call's error result.
Columns ColumnsOf(const SafeArray& cells)
{
    if (cells.dimCount() != 2) throw EInvalidArgument("La matriz de permisos debe tener dos dimensiones");
    if (cells.lowBound(1) != 0 || cells.highBound(1) != 1)
        throw EInvalidArgument("La primera dimensión de la matriz de permisos debe ir de 0 a 1");
    return {cells.lowBound(2), cells.highBound(2)};
}

// Integer, floating, currency and decimal types count as numbers; booleans, texts, empty cells and
// every other type do not.
bool IsNumber(VarTypeCode type) noexcept
{
    switch (type) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL: return true;
    default: return false;
    }
}

// Row 0 of a column. A text, a boolean or an empty cell is refused rather than converted: a
// program that sends one has built its array wrong.
std::int32_t ActionOf(const SafeArray& cells, std::int32_t column)
{
    // deref follows a cell that holds a reference to another Variant, so the type checked is that
    // of the value itself.
    const Variant cell = cells.get({0, column});
    if (!IsNumber(cell.deref().type()))
        throw EInvalidArgument("La acción de la columna " + std::to_string(column) +
                               " de la matriz de permisos no es un número");
    return cell.deref().toInt32();
}

// A negative action, or one whose byte lies past the session's bitmap, is a range error: the
// caller gets a failure, never a plain "no" that would hide a wrong action number.
bool BitOf(std::int32_t action, const Variant& talvo, const Variant& custom)
{
    // Checked before the bitmaps are consulted, so -1 is a range error and not a missing bit.
    if (action < 0) throw ERangeError("Número de acción fuera de rango: " + std::to_string(action));
    try {
        // Both bitmaps are consulted by HasAccessBit; an index past their end comes back as
        // EVariantBadIndexError and is rethrown as a range error naming the action.
        return system::HasAccessBit(action, talvo, custom);
    } catch (const EVariantBadIndexError&) {
        throw ERangeError("Número de acción fuera del mapa de permisos: " + std::to_string(action));
    }
}

} // namespace

// Every answer is worked out before the first is written, so an array that fails comes back as
// it was sent.
void TTalvoSession::FillPermissions(Variant& permissions)
{
    // deref lets a Variant that refers to the caller's array be filled in place; the answers are
    // written into that array.
    Variant& target = permissions.deref();
    // Anything that is not an array is left as sent and the call still succeeds.
    if (!target.isArray()) return;
    SafeArray& cells = target.array();
    const Columns columns = ColumnsOf(cells);
    // A well-shaped array without columns is left as it is.
    if (columns.empty()) return;

    std::vector<std::int32_t> actions;
    // The count is worked in 64 bits: bounds from INT32_MIN to INT32_MAX would overflow a 32-bit
    // subtraction. Bounds 0..4 reserve 5.
    actions.reserve(static_cast<std::size_t>(std::int64_t{columns.last} - columns.first + 1));
    // Every action is read, and a non-number refused, before anything is written.
    for (std::int32_t column = columns.first; column <= columns.last; ++column)
        actions.push_back(ActionOf(cells, column));
    // A tagged descriptor proves the caller is a program of the platform: it needs no registration.
    if (!TaggedDescriptor && !IsAppRegistered(actions.front())) return;

    std::vector<bool> answers;
    answers.reserve(actions.size());
    // With TotalAccess every answer is true and BitOf is not called; otherwise one out-of-range
    // action throws before any answer is written.
    for (const std::int32_t action : actions)
        answers.push_back(Session.TotalAccess || BitOf(action, TalvoAccess, CustomAccess));
    // The column maps back to its answer by offset: with bounds 3..5, column 4 takes answers[1].
    for (std::int32_t column = columns.first; column <= columns.last; ++column)
        cells.put({1, column}, Variant(static_cast<bool>(answers[static_cast<std::size_t>(column - columns.first)])));
}

// The data object answers whether this program number is registered for the session.
bool TTalvoSession::IsAppRegistered(std::int32_t process)
{
    recSessionProperties session = SessionForData();
    bool registered = false;
    Variant result;
    WithDataSecurity([&](ITalvoDataSecurity& data) { data.IsAppRegistered(session, process, registered, result); });
    // Here the session copy is taken back before the result is checked, so changes made by the
    // data object are kept even when it reports an error.
    SessionFromData(std::move(session));
    CheckVResult(result);
    return registered;
}

void TTalvoSession::CanI(const std::string& aClientDescriptor, std::int32_t aAction, bool& aOK, Variant& Value)
{
    MethodFrame frame = Frame("CanI");
    frame.clearOuts = [&] { aOK = false; };
    frame.resetOnFailure = frame.clearOuts;
    DescriptorMethod(
        frame, aClientDescriptor, Value,
        [&] {
            // A one-column permission array, rows 0..1 by column 0..0, with the action in row 0
            // and false in row 1.
            SafeArray cells(VT_VARIANT, {{0, 1}, {0, 0}});
            cells.put({0, 0}, Variant(aAction));
            cells.put({1, 0}, Variant(false));
            Variant permissions(std::move(cells));
            // Because the single action is also the program number, an untagged caller gets a true
            // answer only if that same number is registered; otherwise row 1 keeps its false.
            FillPermissions(permissions);
            // Read back from row 1 of the array FillPermissions filled.
            aOK = permissions.array().get({1, 0}).toBool();
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSecurity>(remote).CanI(descriptor, aAction, aOK, Value);
        });
}

// The bitmaps go out as copies: the caller can change what it got without touching the session.
void TTalvoSession::GetAccessibility(const std::string& ClientDescriptor, bool& TotalAccess, Variant& TalvoAccess,
                                     Variant& CustomAccess, Variant& Value)
{
    // No clearOuts: on failure the caller keeps the values it sent.
    DescriptorMethod(
        Frame("GetAccessibility"), ClientDescriptor, Value,
        [&] {
            TotalAccess = Session.TotalAccess;
            TalvoAccess = Get_TalvoAccess();
            CustomAccess = Get_CustomAccess();
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).GetAccessibility(descriptor, TotalAccess, TalvoAccess, CustomAccess, Value);
        });
}

// The data object goes back to its pool before and after: a program asks this once at start-up
// and the object should not stay held by a call that mostly reads the loaded session.
void TTalvoSession::GetAccessInformation(const std::string& ClientDescriptor, std::string& HlNumber,
                                         std::string& UserName, std::string& CompanyName, std::string& TerminalName,
                                         bool& CDTalvo, std::string& StrConnection, std::string& StrConnectionShape,
                                         std::int32_t& CompanyId, std::int32_t& UserID, Variant& Permissions,
                                         std::int32_t& CantRegBuscar, std::int32_t& CantRegMultidim,
                                         std::int32_t& TamReportes, bool& IsAdmin, bool& IsDomainAdmin,
                                         std::int32_t& DomainId, std::string& CountryCode, Variant& Value)
{
    DescriptorMethod(
        Frame("GetAccessInformation"), ClientDescriptor, Value,
        [&] {
            // Dropping DataObject_ makes the next WithDataSecurity call create a new data object
            // through DataObject(). That includes the one FillPermissions may need for
            // IsAppRegistered.
            DataObject_.reset();
            // True only when LoadSession rebuilt a long-form descriptor. The two admin flags are
            // always false on this path.
            CDTalvo = LongFormDescriptor;
            IsAdmin = false;
            IsDomainAdmin = false;
            HlNumber = Get_HlNumber();
            UserName = Session.UserName;
            CompanyName = Session.CompanyName;
            TerminalName = Session.TerminalName;
            CompanyId = Session.IdCompany;
            UserID = Session.IdUsuario;
            DomainId = Session.IdDomain;
            StrConnection = Session.StrConnection;
            StrConnectionShape = Session.StrConnectionShape;
            CantRegBuscar = Session.FinderMaxRecords;
            CantRegMultidim = Session.MultidimMaxRecords;
            TamReportes = Session.MaxReportSize;
            CountryCode = Session.CountryCode;
            // The caller's permission array is answered in place; anything that is not an array
            // goes back as sent.
            FillPermissions(Permissions);
            DataObject_.reset();
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSecurity>(remote).GetAccessInformation(
                descriptor, HlNumber, UserName, CompanyName, TerminalName, CDTalvo, StrConnection, StrConnectionShape,
                CompanyId, UserID, Permissions, CantRegBuscar, CantRegMultidim, TamReportes, IsAdmin, IsDomainAdmin,
                DomainId, CountryCode, Value);
        });
}

// A program that opens another company of the session needs both connections: without either it
// could not work there, so that is the call's failure.
void TTalvoSession::GetAccesInformationForCompany(const std::string& ClientDescriptor, std::int32_t CompanyId,
                                                  std::string& UserName, std::string& TerminalName, bool& CDTalvo,
                                                  std::string& StrConnection, std::string& StrConnectionShape,
                                                  std::string& CompanyName, std::int32_t& UserID,
                                                  Variant& Permissions, Variant& Value)
{
    DescriptorMethod(
        Frame("GetAccesInformationForCompany"), ClientDescriptor, Value,
        [&] {
            // Everything up to the company lookup comes from the loaded session, not from
            // CompanyId.
            CDTalvo = LongFormDescriptor;
            UserName = Session.UserName;
            TerminalName = Session.TerminalName;
            UserID = Session.IdUsuario;
            // Outputs: what the caller sent must not pass for a connection the company lacks.
            CompanyName.clear();
            StrConnection.clear();
            StrConnectionShape.clear();
            // CompanyId names the company to look up; the result is checked before the session
            // copy is taken back.
            recSessionProperties session = SessionForData();
            Variant result;
            WithDataSecurity([&](ITalvoDataSecurity& data) {
                data.GetInformationForCompany(session, CompanyId, CompanyName, StrConnection, StrConnectionShape, result);
            });
            CheckVResult(result);
            SessionFromData(std::move(session));
            // Tested after the session has been taken back, so a company with only one connection
            // still fails the call with code 1015 and empty text.
            if (StrConnection.empty() || StrConnectionShape.empty())
                throw ETalvo(ComponentName, "GetAccesInformationForCompany", NoCompanyConnection, "");
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSecurity>(remote).GetAccesInformationForCompany(descriptor, CompanyId, UserName, TerminalName,
                                                                     CDTalvo, StrConnection, StrConnectionShape,
                                                                     CompanyName, UserID, Permissions, Value);
        });
}

// Registering a number makes a later IsAppRegistered for it answer true through the data object.
// That decides whether FillPermissions answers an untagged caller whose first action is that
// number.
void TTalvoSession::RegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value)
{
    DescriptorMethod(
        Frame("RegisterApp"), ClientDescriptor, Value,
        [&] {
            ExchangeSessionOnly([&](ITalvoDataSecurity& data, recSessionProperties& session, Variant& result) {
                data.RegisterApp(session, NumeroAtributo, result);
            });
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).RegisterApp(descriptor, NumeroAtributo, Value);
        });
}

void TTalvoSession::UnRegisterApp(const std::string& ClientDescriptor, std::int32_t NumeroAtributo, Variant& Value)
{
    // The frame name here, which appears in logs and error results, is "UnregisterApp".
    DescriptorMethod(
        Frame("UnregisterApp"), ClientDescriptor, Value,
        [&] {
            ExchangeSessionOnly([&](ITalvoDataSecurity& data, recSessionProperties& session, Variant& result) {
                data.UnRegisterApp(session, NumeroAtributo, result);
            });
        },
        [&](ServerObject& remote, const std::string& descriptor) {
            As<ITalvoSession>(remote).UnRegisterApp(descriptor, NumeroAtributo, Value);
        });
}

// Like ExchangeSession but without the access bitmaps. An error result throws before the session
// copy is taken back, so Session stays as it was.
void TTalvoSession::ExchangeSessionOnly(
    const std::function<void(ITalvoDataSecurity&, recSessionProperties& session, Variant& result)>& call)
{
    recSessionProperties session = SessionForData();
    Variant result;
    WithDataSecurity([&](ITalvoDataSecurity& data) { call(data, session, result); });
    CheckVResult(result);
    SessionFromData(std::move(session));
}

// ---- Late binding -----------------------------------------------------------------------------------

namespace sessiondispatch {
namespace {

// Each entry gives a dispatch id, the member name, the argument count and a handler. The handler
// seeds the output variables from the caller's arguments with initial, calls the method, then
// writes them back with out.
void addAccessMembers(Table& table)
{
    // Five arguments: 0 the descriptor, 1 to 3 the outputs, 4 the result Value.
    table.method(ds::GetAccessibility, "GetAccessibility", 5, [](S& s, Args a) {
        bool total = initial<bool>(a, 1);
        Variant talvo = initial<Variant>(a, 2);
        Variant custom = initial<Variant>(a, 3);
        Variant value;
        s.GetAccessibility(a.get<std::string>(0), total, talvo, custom, value);
        out(a, 1, Variant(total));
        out(a, 2, talvo);
        out(a, 3, custom);
        out(a, 4, value);
    });
    // Four arguments: 0 the descriptor, 1 the action, 2 the answer, 3 the result Value.
    table.method(dy::CanI, "CanI", 4, [](S& s, Args a) {
        bool ok = initial<bool>(a, 2);
        Variant value;
        s.CanI(a.get<std::string>(0), a.get<std::int32_t>(1), ok, value);
        out(a, 2, Variant(ok));
        out(a, 3, value);
    });
    // Three arguments: descriptor, program number and result Value, with only the last written
    // back.
    table.method(ds::RegisterApp, "RegisterApp", 3, [](S& s, Args a) {
        Variant value;
        s.RegisterApp(a.get<std::string>(0), a.get<std::int32_t>(1), value);
        out(a, 2, value);
    });
    table.method(ds::UnRegisterApp, "UnRegisterApp", 3, [](S& s, Args a) {
        Variant value;
        s.UnRegisterApp(a.get<std::string>(0), a.get<std::int32_t>(1), value);
        out(a, 2, value);
    });
}

void addAccessInformation(Table& table)
{
    // Nineteen arguments: 0 the descriptor, 1 to 17 the outputs in parameter order, 18 the result
    // Value.
    table.method(dy::GetAccessInformation, "GetAccessInformation", 19, [](S& s, Args a) {
        std::string hlNumber = initial<std::string>(a, 1), user = initial<std::string>(a, 2);
        std::string company = initial<std::string>(a, 3), terminal = initial<std::string>(a, 4);
        bool talvo = initial<bool>(a, 5);
        std::string connection = initial<std::string>(a, 6), shaped = initial<std::string>(a, 7);
        std::int32_t companyId = initial<std::int32_t>(a, 8), userId = initial<std::int32_t>(a, 9);
        Variant permissions = initial<Variant>(a, 10);
        std::int32_t finder = initial<std::int32_t>(a, 11), multidim = initial<std::int32_t>(a, 12);
        std::int32_t reports = initial<std::int32_t>(a, 13);
        bool admin = initial<bool>(a, 14), domainAdmin = initial<bool>(a, 15);
        std::int32_t domainId = initial<std::int32_t>(a, 16);
        std::string country = initial<std::string>(a, 17);
        Variant value;
        s.GetAccessInformation(a.get<std::string>(0), hlNumber, user, company, terminal, talvo, connection, shaped,
                               companyId, userId, permissions, finder, multidim, reports, admin, domainAdmin, domainId,
                               country, value);
        // The list below must follow the order of the outputs: its position plus one is the
        // argument index, so reordering it would write values into the wrong arguments.
        std::size_t index = 1;
        for (const Variant& output :
             {Variant(hlNumber), Variant(user), Variant(company), Variant(terminal), Variant(talvo), Variant(connection),
              Variant(shaped), Variant(companyId), Variant(userId), permissions, Variant(finder), Variant(multidim),
              Variant(reports), Variant(admin), Variant(domainAdmin), Variant(domainId), Variant(country), value})
            out(a, index++, output);
    });
    // Eleven arguments: 0 the descriptor, 1 the company id, 2 to 9 the outputs, 10 the result
    // Value.
    table.method(dy::GetAccesInformationForCompany, "GetAccesInformationForCompany", 11, [](S& s, Args a) {
        std::string user = initial<std::string>(a, 2), terminal = initial<std::string>(a, 3);
        bool talvo = initial<bool>(a, 4);
        std::string connection = initial<std::string>(a, 5), shaped = initial<std::string>(a, 6);
        std::string company = initial<std::string>(a, 7);
        std::int32_t userId = initial<std::int32_t>(a, 8);
        Variant permissions = initial<Variant>(a, 9);
        Variant value;
        s.GetAccesInformationForCompany(a.get<std::string>(0), a.get<std::int32_t>(1), user, terminal, talvo,
                                        connection, shaped, company, userId, permissions, value);
        // Writing back starts at 2 because arguments 0 and 1 are inputs only.
        std::size_t index = 2;
        for (const Variant& output : {Variant(user), Variant(terminal), Variant(talvo), Variant(connection),
                                      Variant(shaped), Variant(company), Variant(userId), permissions, value})
            out(a, index++, output);
    });
}

} // namespace

// Adds both groups of permission members to the dispatch table.
void addPermissionMembers(Table& table)
{
    addAccessMembers(table);
    addAccessInformation(table);
}

} // namespace sessiondispatch

} // namespace kv::objects
