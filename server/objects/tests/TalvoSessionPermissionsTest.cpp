// What a session may do: one action (CanI) or a program's permission array answered from the
// session's total access and bitmaps, only once the program asking has registered unless the
// descriptor came tagged; the facts a program reads at start-up; another company's connections;
// and the calls of a session that another server owns, answered there.

#include "server/objects/tests/SessionTestSupport.h"

#include "runtime/com/IDispatchObj.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/DescriptorReader.h"
#include "server/objects/SessionPropertiesText.h"
#include "server/objects/TTalvoData.h"
#include "server/system/AccessBitmaps.h"
#include "server/schema/DictionarySchemaDdl.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace kv::objects::testing {
namespace {

using ::testing::HasSubstr;

// Domain 1 is served by this computer (PC-01) and by SRV1 and SRV2, the computers the hosts of
// the forwarding tests stand for. Processes: 1000, 9 and 1020 (module 10), 5000 and
// 5010 (module 51, administration). Role "Parcial" (ana) grants 1000, 9 and 5010; role "Total"
// (luis) grants everything. Company "Sur" has no database, so no connections.
constexpr const char* kRows[] = {
    "INSERT INTO DatoFijo (Version) VALUES ('9.10.000')",
    "INSERT INTO DominioCuenta (IdDominioCuenta, NombreDominioCuenta, DescripcionDominioCuenta, Habilitada, "
    "CantEmpresas, CantUsuarios) VALUES (1, 'kovex', 'Dominio principal', 'S', 5, 5)",
    "INSERT INTO Server (IdServer, NombreServer, DireccionIP, DBMS, ComponentesMTS) VALUES "
    "(1, 'SRV1', 'SRV1', 'N', 'S'), (2, 'SRV2', 'srv2', 'N', 'S'), (3, 'PC-01', '127.0.0.1', 'N', 'N')",
    "INSERT INTO ServerDominio (IdServer, IdDominioCuenta) VALUES (1, 1), (2, 1), (3, 1)",
    "INSERT INTO Usuario (IdUsuario, NombreUsuario, NombreCompleto, ConsultaSimple, UsuarioDeRed, IdDominioCuenta, "
    "Clave) VALUES (1, 'ana', 'Ana Pérez', 'N', 'N', 1, NULL), (2, 'luis', 'Luis Soto', 'N', 'N', 1, NULL)",
    "INSERT INTO Empresa (IdEmpresa, NombreEmpresa, NombreBD, TipoBD, UsuarioBD, ClaveBD, Habilita, IdServer, "
    "IdDominioCuenta) VALUES (1, 'Norte', 'norte.sqlite', 'SQLITE', NULL, NULL, 'S', 1, 1), "
    "(2, 'Sur', '', 'SQLITE', NULL, NULL, 'S', 1, 1)",
    "INSERT INTO Rol (IdRol, NombreRol, AccesoTotal, BuscarMaximo, CantRegistroBuscar, CantRegistroMultidimensional, "
    "TamanioReporte, IdDominioCuenta) VALUES (1, 'Total', 'S', 'N', 100, 50, 10, 1), "
    "(2, 'Parcial', 'N', 'S', 10, 5, 1, 1)",
    "INSERT INTO Permiso (IdUsuario, IdEmpresa, IdRol) VALUES (1, 1, 2), (2, 1, 1)",
    "INSERT INTO OpcionMenu (IdOpcionMenu, IdOpcionMenuPadre, DescripcionMenu, NumeroModulo, Nivel, OrdenEnNivel, "
    "EsVisible, EsUltimoNodo, SoportaHTML) VALUES (100, NULL, 'Ventas', 10, 0, 1, 'S', 'N', 'S'), "
    "(110, 100, 'Pedidos', 10, 1, 1, 'S', 'S', 'S'), (120, 100, 'Facturas', 10, 1, 2, 'S', 'S', 'S'), "
    "(500, NULL, 'Administración', 51, 0, 5, 'S', 'N', 'S'), (510, 500, 'Usuarios', 51, 1, 1, 'S', 'S', 'S')",
    "INSERT INTO Atributo (IdAtributo, DescripcionAtributo) VALUES (1, 'Acceso')",
    "INSERT INTO AtributoMenu (IdAtributo, IdOpcionMenu, NumeroAtributo) VALUES "
    "(1, 100, 1000), (1, 110, 9), (1, 120, 1020), (1, 500, 5000), (1, 510, 5010)",
    "INSERT INTO RolAtributo (IdRol, IdAtributo, IdOpcionMenu) VALUES (2, 1, 100), (2, 1, 110), (2, 1, 510)",
};

// A permission array asking for `actions`, every answer False.
Variant PermissionArray(const std::vector<Variant>& actions)
{
    SafeArray cells(VT_VARIANT, {{0, 1}, {0, static_cast<std::int32_t>(actions.size()) - 1}});
    for (std::size_t i = 0; i < actions.size(); ++i) {
        cells.put({0, static_cast<std::int32_t>(i)}, actions[i]);
        cells.put({1, static_cast<std::int32_t>(i)}, Variant(false));
    }
    return Variant(std::move(cells));
}

Variant PermissionArray(std::initializer_list<std::int32_t> actions)
{
    std::vector<Variant> cells;
    for (std::int32_t action : actions) cells.emplace_back(action);
    return PermissionArray(cells);
}

std::vector<bool> Answers(const Variant& permissions)
{
    std::vector<bool> answers;
    const SafeArray& cells = permissions.array();
    for (std::int32_t column = cells.lowBound(2); column <= cells.highBound(2); ++column)
        answers.push_back(cells.get({1, column}).toBool());
    return answers;
}

// The bitmaps as a session holds them: the given bytes set, every other one 0.
Variant Bitmap(std::size_t size, std::vector<std::pair<std::size_t, std::uint8_t>> bytes)
{
    std::string raw(size, '\0');
    for (const auto& [index, value] : bytes) raw[index] = static_cast<char>(value);
    return Variant::bytes(raw);
}

class SessionPermissions : public SessionTest {
protected:
    void Load(Connection& database) override
    {
        schema::CreateDictionarySchema(database);
        for (const char* row : kRows) database.Execute(row);
    }

    // SRV1 and SRV2 with the real data object over the rows above.
    void UseRealDataObjects()
    {
        for (const char* name : {"SRV1", "SRV2"})
            AddServer(name, [] { return std::make_unique<TTalvoData>(); });
    }

    // Signs the user on to company Norte at the real data object of `serverName`, with the access
    // the user's roles give; answers the plain client descriptor.
    std::string SignOnWithRoles(const std::string& serverName, const std::string& user)
    {
        recSessionProperties r;
        r.HlNumber = key_;
        r.IdDomain = 1;
        r.UserName = user;
        r.CompanyName = "Norte";
        r.TerminalName = "CAJA-1";
        std::string text = SessionRecordToText(r);
        Variant custom, talvo, init, roles, added;
        server(serverName).host->createHandle(ProgId_TalvoData)->call([&](ServerObject& object) {
            auto& data = dynamic_cast<TTalvoData&>(object);
            data.InitLogin(text, init);
            data.AssignRol(text, custom, talvo, roles);
            data.AddSession(text, custom, talvo, added);
        });
        EXPECT_EQ(Message(init) + Message(roles) + Message(added), "") << NativeMessage(added);
        const recSessionProperties session = SessionRecordFromText(text);
        return MakeClientDescriptor(key_, serverName, session.UserDescriptor, session.CompanyDescriptor);
    }

    // A session on SRV1's fake data object with the given access; answers its tagged descriptor,
    // which needs no registration (the fake knows none).
    std::string TaggedSession(bool total, const Variant& talvo, const Variant& custom)
    {
        const std::string plain = SignOn("SRV1", "ana");
        auto& live = server("SRV1").data->sessions.back();
        live.record.TotalAccess = total;
        live.talvo = talvo;
        live.custom = custom;
        return Tagged(plain);
    }

    bool CanI(const std::string& descriptor, std::int32_t action, Variant& value)
    {
        bool ok = true;
        auto handle = Session("SRV1");
        Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) { s.CanI(descriptor, action, ok, value); });
        return ok;
    }

    void Register(const std::string& descriptor, std::int32_t process, bool on = true)
    {
        auto handle = Session("SRV1");
        Variant value;
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) {
            if (on)
                s.RegisterApp(descriptor, process, value);
            else
                s.UnRegisterApp(descriptor, process, value);
        });
        EXPECT_TRUE(value.isEmpty()) << process << ": " << NativeMessage(value);
    }

    // GetAccessInformation on SRV1 for the permission array alone.
    Variant FillThrough(const std::string& descriptor, Variant& permissions)
    {
        std::string texts[7];
        bool flags[3] = {};
        std::int32_t numbers[6] = {};
        Variant value;
        auto handle = Session("SRV1");
        Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) {
            s.GetAccessInformation(descriptor, texts[0], texts[1], texts[2], texts[3], flags[0], texts[4], texts[5],
                                   numbers[0], numbers[1], permissions, numbers[2], numbers[3], numbers[4], flags[1],
                                   flags[2], numbers[5], texts[6], value);
        });
        return value;
    }
};

// Action k >= 1000 is bit k - 1000 of TalvoAccess, a smaller one bit k of CustomAccess; bit k lies
// in byte k div 8 with value 2^(7 - k mod 8). An action outside the bitmaps is a failure.
TEST_P(SessionPermissions, AnActionReadsItsOwnBitOfItsBitmap)
{
    const std::string descriptor =
        TaggedSession(false, Bitmap(system::TalvoAccessSize, {{0, 128}, {7999, 1}}), Bitmap(system::CustomAccessSize, {{1, 64}}));
    struct Case { std::int32_t action; bool allowed; bool fails; };
    for (const Case& c : std::vector<Case>{
             {1000, true, false}, {1001, false, false}, {1008, false, false},
             {9, true, false}, {8, false, false}, {10, false, false}, {1, false, false}, {999, false, false},
             {64999, true, false}, {64998, false, false},
             {65000, false, true}, {-1, false, true},
         }) {
        Variant value;
        EXPECT_EQ(CanI(descriptor, c.action, value), c.allowed) << c.action;
        EXPECT_EQ(Code(value) != 0, c.fails) << c.action << ": " << NativeMessage(value);
        if (c.fails) {
            EXPECT_EQ(Method(value), "CanI");
            EXPECT_THAT(NativeMessage(value), HasSubstr("Número de acción fuera")) << c.action;
        }
    }
}

// A bitmap shorter than the action's byte fails the same way as an action past the format's end.
TEST_P(SessionPermissions, AnActionPastAShortBitmapFails)
{
    const std::string descriptor = TaggedSession(false, Bitmap(2, {{1, 255}}), Bitmap(1, {{0, 255}}));
    Variant value;
    EXPECT_TRUE(CanI(descriptor, 1015, value));
    EXPECT_FALSE(CanI(descriptor, 1016, value));
    EXPECT_THAT(NativeMessage(value), HasSubstr("Número de acción fuera del mapa de permisos: 1016"));
    EXPECT_FALSE(CanI(descriptor, 8, value));
    EXPECT_NE(Code(value), 0);
}

// An array with nothing to answer comes back as it went; a malformed one is refused whole, and
// even one that fails on a later column keeps its first answer as the caller sent it.
TEST_P(SessionPermissions, MalformedPermissionArraysAreRefusedUntouched)
{
    const std::string descriptor =
        TaggedSession(false, Bitmap(system::TalvoAccessSize, {{0, 128}}), Bitmap(system::CustomAccessSize, {}));
    Variant oneDimension = Variant(SafeArray(VT_VARIANT, {{0, 1}}));
    Variant threeRows = Variant(SafeArray(VT_VARIANT, {{0, 2}, {0, 0}}));
    Variant fromOne = Variant(SafeArray(VT_VARIANT, {{1, 2}, {0, 0}}));
    struct Case { const char* name; Variant permissions; bool fails; };
    for (Case& c : std::vector<Case>{
             {"empty", Variant(), false},
             {"no array", Variant("1000"), false},
             {"no columns", Variant(SafeArray(VT_VARIANT, {{0, 1}, {0, -1}})), false},
             {"one dimension", oneDimension, true},
             {"three rows", threeRows, true},
             {"rows from 1", fromOne, true},
             {"text action", PermissionArray(std::vector<Variant>{Variant("1000")}), true},
             {"empty action", PermissionArray(std::vector<Variant>{Variant()}), true},
             {"second action past the bitmap", PermissionArray({1000, 65000}), true},
         }) {
        const Variant sent = c.permissions;
        const Variant value = FillThrough(descriptor, c.permissions);
        EXPECT_EQ(Code(value) != 0, c.fails) << c.name << ": " << NativeMessage(value);
        EXPECT_EQ(c.permissions, sent) << c.name;
    }
}

// Total access allows every column, whatever the bitmaps hold.
TEST_P(SessionPermissions, TotalAccessAllowsEveryColumn)
{
    UseRealDataObjects();
    const std::string descriptor = SignOnWithRoles("SRV1", "luis");
    Register(descriptor, 1000);
    Variant permissions = PermissionArray({1000, 1020, 9, 1500, 70000});
    const Variant value = FillThrough(descriptor, permissions);
    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_EQ(Answers(permissions), std::vector<bool>(5, true));
}

// A process of the installation is allowed only while its program is registered; administration
// programs and numbers that are no process need no registration.
TEST_P(SessionPermissions, AProcessIsAnsweredOnlyWhileItsProgramIsRegistered)
{
    UseRealDataObjects();
    const std::string descriptor = SignOnWithRoles("SRV1", "ana");
    struct Step { const char* what; std::int32_t registerProcess; std::int32_t unregisterProcess;
                  std::int32_t action; bool allowed; };
    for (const Step& s : std::vector<Step>{
             {"granted, not registered", 0, 0, 1000, false},
             {"administration, granted", 0, 0, 5010, true},
             {"administration, not granted", 0, 0, 5000, false},
             {"no process, not granted", 0, 0, 1500, false},
             {"granted, registered", 1000, 0, 1000, true},
             {"custom action, registered", 9, 0, 9, true},
             {"not granted, registered", 1020, 0, 1020, false},
             {"granted, unregistered again", 0, 1000, 1000, false},
         }) {
        if (s.registerProcess != 0) Register(descriptor, s.registerProcess);
        if (s.unregisterProcess != 0) Register(descriptor, s.unregisterProcess, false);
        Variant value;
        EXPECT_EQ(CanI(descriptor, s.action, value), s.allowed) << s.what;
        EXPECT_TRUE(value.isEmpty()) << s.what << ": " << NativeMessage(value);
    }
}

// The unregistering call names itself "UnregisterApp" in its log lines and its error result.
TEST_P(SessionPermissions, RegisteringCallsNameThemselves)
{
    const std::string undecipherable = std::string(DescriptorTag) + "no es un texto cifrado";
    struct Case { bool on; const char* name; };
    for (const Case& c : std::vector<Case>{{true, "RegisterApp"}, {false, "UnregisterApp"}}) {
        auto handle = Session("SRV1");
        Variant value;
        Call<ITalvoSession>(*handle, [&](ITalvoSession& s) {
            if (c.on)
                s.RegisterApp(undecipherable, 1000, value);
            else
                s.UnRegisterApp(undecipherable, 1000, value);
        });
        EXPECT_EQ(Method(value), c.name);
        EXPECT_THAT(LogText(), HasSubstr(std::string("TTalvoSession.") + c.name));
    }
}

TEST_P(SessionPermissions, ATaggedDescriptorIsAnsweredWithoutRegistration)
{
    UseRealDataObjects();
    const std::string descriptor = SignOnWithRoles("SRV1", "ana");
    Variant value;
    EXPECT_TRUE(CanI(Tagged(descriptor), 1000, value)) << NativeMessage(value);
    EXPECT_FALSE(CanI(descriptor, 1000, value));
}

TEST_P(SessionPermissions, RegisteringAnUnknownProgramFails)
{
    UseRealDataObjects();
    const std::string descriptor = SignOnWithRoles("SRV1", "ana");
    auto handle = Session("SRV1");
    Variant value;
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.RegisterApp(descriptor, 4242, value); });
    EXPECT_EQ(Code(value), 1641);
}

// The roles' bitmaps as the session holds them: action 1000 is the value 128 of element 0 of
// TalvoAccess, action 9 the value 64 of element 1 of CustomAccess.
TEST_P(SessionPermissions, AccessibilityHandsOutTheRolesBitmaps)
{
    UseRealDataObjects();
    const std::string descriptor = SignOnWithRoles("SRV1", "ana");
    bool total = true;
    Variant talvo, custom, value;
    auto handle = Session("SRV1");
    Call<ITalvoSession>(*handle, [&](ITalvoSession& s) { s.GetAccessibility(descriptor, total, talvo, custom, value); });
    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_FALSE(total);
    ASSERT_TRUE(talvo.isArray());
    ASSERT_TRUE(custom.isArray());
    EXPECT_EQ(talvo.array().get({0}).toInt32(), 128);
    EXPECT_EQ(custom.array().get({1}).toInt32(), 64);
    EXPECT_EQ(custom.array().get({0}).toInt32(), 0);
}

TEST_P(SessionPermissions, AccessInformationAnswersTheSessionAndItsPermissions)
{
    UseRealDataObjects();
    const std::string plain = SignOnWithRoles("SRV1", "ana");
    struct Case { const char* form; std::string descriptor; bool talvo; };
    for (const Case& c : std::vector<Case>{{"plain", plain, false}, {"long", LongForm(plain), true}}) {
        std::string hlNumber, user, company, terminal, connection, shaped, country = "x";
        bool cdTalvo = !c.talvo, admin = true, domainAdmin = true;
        std::int32_t companyId = 0, userId = 0, finder = 0, multidim = 0, reports = 0, domainId = 0;
        // The first column names the asking program: an administration program, so no registration.
        Variant permissions = PermissionArray({5010, 1000, 1500});
        Variant value;
        auto handle = Session("SRV1");
        Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) {
            s.GetAccessInformation(c.descriptor, hlNumber, user, company, terminal, cdTalvo, connection, shaped,
                                   companyId, userId, permissions, finder, multidim, reports, admin, domainAdmin,
                                   domainId, country, value);
        });
        EXPECT_TRUE(value.isEmpty()) << c.form << ": " << NativeMessage(value);
        EXPECT_EQ(hlNumber, key_);
        EXPECT_EQ(user, "ana");
        EXPECT_EQ(company, "Norte");
        EXPECT_EQ(terminal, "CAJA-1");
        EXPECT_EQ(cdTalvo, c.talvo) << c.form;
        EXPECT_THAT(connection, HasSubstr("norte.sqlite"));
        EXPECT_THAT(shaped, HasSubstr("norte.sqlite"));
        EXPECT_NE(connection, shaped);
        EXPECT_EQ(companyId, 1);
        EXPECT_EQ(userId, 1);
        EXPECT_EQ(domainId, 1);
        EXPECT_EQ(finder, 10);
        EXPECT_EQ(multidim, 5);
        EXPECT_EQ(reports, 1);
        EXPECT_FALSE(admin);
        EXPECT_FALSE(domainAdmin);
        EXPECT_EQ(country, "");
        EXPECT_EQ(Answers(permissions), (std::vector<bool>{true, true, false})) << c.form;
    }
}

// Another company of the session: its name and connections, or 1015 when it has none; the
// permission array is not looked at.
TEST_P(SessionPermissions, AnotherCompanyNeedsBothConnections)
{
    UseRealDataObjects();
    const std::string descriptor = SignOnWithRoles("SRV1", "ana");
    struct Case { std::int32_t companyId; std::int32_t code; const char* name; };
    for (const Case& c : std::vector<Case>{{1, 0, "Norte"}, {2, 1015, ""}, {99, 1015, ""}}) {
        std::string user, terminal, connection = "x", shaped = "x", company = "x";
        bool cdTalvo = true;
        std::int32_t userId = 0;
        Variant permissions = PermissionArray({1000});
        const Variant sent = permissions;
        Variant value;
        auto handle = Session("SRV1");
        Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) {
            s.GetAccesInformationForCompany(descriptor, c.companyId, user, terminal, cdTalvo, connection, shaped,
                                            company, userId, permissions, value);
        });
        EXPECT_EQ(Code(value), c.code) << c.companyId << ": " << NativeMessage(value);
        EXPECT_EQ(permissions, sent);
        EXPECT_EQ(user, "ana");
        EXPECT_EQ(terminal, "CAJA-1");
        EXPECT_FALSE(cdTalvo);
        EXPECT_EQ(userId, 1);
        if (c.code == 0) {
            EXPECT_EQ(company, c.name);
            EXPECT_THAT(connection, HasSubstr("norte.sqlite"));
            EXPECT_THAT(shaped, HasSubstr("norte.sqlite"));
        } else {
            EXPECT_EQ(Method(value), "GetAccesInformationForCompany");
            EXPECT_NE(connection, "x");
        }
    }
}

// The permission array travels with the forwarded call and comes back as the owner filled it.
TEST_P(SessionPermissions, ASessionOfAnotherServerIsAnsweredThere)
{
    UseRealDataObjects();
    const std::string descriptor = SignOnWithRoles("SRV2", "ana");
    auto handle = Session("SRV1");
    Call<ISessionProperties>(*handle, [&](ISessionProperties& p) { p.Set_HlNumber(key_); });
    Variant permissions = PermissionArray({5010, 1000, 1020});
    const Variant value = [&] {
        std::string texts[7];
        bool flags[3] = {};
        std::int32_t numbers[6] = {};
        Variant result;
        Call<ITalvoSecurity>(*handle, [&](ITalvoSecurity& s) {
            s.GetAccessInformation(descriptor, texts[0], texts[1], texts[2], texts[3], flags[0], texts[4], texts[5],
                                   numbers[0], numbers[1], permissions, numbers[2], numbers[3], numbers[4], flags[1],
                                   flags[2], numbers[5], texts[6], result);
            EXPECT_EQ(texts[1], "ana");
        });
        return result;
    }();
    EXPECT_TRUE(value.isEmpty()) << NativeMessage(value);
    EXPECT_EQ(Answers(permissions), (std::vector<bool>{true, true, false}));
}

// Late bound, the in/out permission array comes back filled and the other outputs are written.
TEST_P(SessionPermissions, LateBoundCallsFillThePermissionArray)
{
    const std::string descriptor =
        TaggedSession(false, Bitmap(system::TalvoAccessSize, {{0, 128}}), Bitmap(system::CustomAccessSize, {{1, 64}}));
    std::vector<Variant> outs(18);
    outs[9] = PermissionArray({1000, 1001, 9});
    outs[13] = Variant(true);   // IsAdmin
    std::vector<Variant> args{Variant(descriptor)};
    for (Variant& v : outs) args.push_back(Variant::reference(v));
    std::reverse(args.begin(), args.end());
    auto handle = Session("SRV1");
    HResult hr = E_FAIL;
    Call<IDispatchObj>(*handle, [&](IDispatchObj& object) {
        hr = object.Invoke(dispid_ITalvoSecurity::GetAccessInformation, DISPATCH_METHOD, args, nullptr, nullptr);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(outs[17].isEmpty()) << NativeMessage(outs[17]);
    EXPECT_EQ(outs[1], Variant("ana"));
    EXPECT_EQ(outs[13], Variant(false));
    EXPECT_EQ(Answers(outs[9]), (std::vector<bool>{true, false, true}));

    Variant ok, value;
    std::vector<Variant> canI{Variant::reference(value), Variant::reference(ok), Variant(std::int32_t{9}),
                              Variant(descriptor)};
    Call<IDispatchObj>(*handle, [&](IDispatchObj& object) {
        hr = object.Invoke(dispid_ITalvoSecurity::CanI, DISPATCH_METHOD, canI, nullptr, nullptr);
    });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(ok, Variant(true));
}

KV_SESSION_BACKENDS(SessionPermissions);

} // namespace
} // namespace kv::objects::testing
