#include "demo/DemoSignOn.h"

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/SeedSource.h"
#include "outside/registrar/TExceptionRegistrarServer.h"
#include "platform/crypto/EncryptText.h"
#include "platform/log/TLogFile.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/data/Recordset.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/Os.h"
#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/ITalvoSession.h"
#include "server/objects/ObjectSettings.h"
#include "server/objects/TalvoCreators.h"
#include "server/objects/VostrelLibrary.h"
#include "server/system/Descriptor.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kv::demo {
namespace {

using namespace kv::objects;

// The demo's walk: ana, of the domain CENTRAL, is an accountant (a role with partial access) at
// Distribuidora Pacífico; process 2020 is the access to "Asientos contables" of the accounting module.
constexpr const char* DemoDomain = "CENTRAL";
constexpr const char* DemoUser = "ana";
constexpr const char* DemoCompany = "Distribuidora Pacífico S.A.";
constexpr std::int32_t DemoProcess = 2020;
constexpr std::size_t CaptionsShown = 3;

// A step whose call failed, with the error result's message.
class StepFailure : public std::runtime_error {
public:
    StepFailure(const std::string& step, const std::string& message) : std::runtime_error(step + ": " + message) {}
};

void say(const std::string& what, const std::string& value)
{
    std::cout << "  " << what << ": " << value << '\n';
}

// The cell `column` of the first row of the seed's `table` whose `key` cell is `keyValue`, as the
// seed writes it (a password in clear); empty when there is none.
std::string SeedCell(const std::vector<SeedTable>& seed, std::string_view table, std::string_view key,
                     std::string_view keyValue, std::string_view column)
{
    for (const SeedTable& rows : seed) {
        if (rows.name != table) continue;
        const auto at = [&](std::string_view name) {
            return std::find(rows.columns.begin(), rows.columns.end(), name) - rows.columns.begin();
        };
        const auto keyAt = at(key), columnAt = at(column);
        if (keyAt == std::ssize(rows.columns) || columnAt == std::ssize(rows.columns)) return {};
        for (const auto& row : rows.rows)
            if (row[keyAt].text == keyValue) return row[columnAt].text;
    }
    return {};
}

std::string DemoPassword(const std::vector<SeedTable>& seed)
{
    if (const auto given = os::environmentVariable("KOVEX_DEMO_PASSWORD")) return *given;
    return SeedCell(seed, "Usuario", "NombreUsuario", DemoUser, "Clave");
}

// The installation and server in clear, each session descriptor masked.
std::string MaskedClientDescriptor(const std::string& descriptor)
{
    const DescriptorParts parts = SplitClientDescriptor(descriptor);
    return text::trim(parts.installation) + " " + text::trim(parts.server) + " " +
           system::MaskDescriptor(parts.userDescriptor) + " " + system::MaskDescriptor(parts.companyDescriptor);
}

std::string ResultMessage(const Variant& value)
{
    const auto result = TVarResult::VResultToVarResult(value);
    std::string message = result->Message;
    if (!result->NativeMessage.empty() && result->NativeMessage != message)
        message += (message.empty() ? "" : " - ") + result->NativeMessage;
    return message + " (" + result->Component + "." + result->Method + ", " + std::to_string(result->ErrorCode) + ")";
}

// The rows of a recordset a call answered, each as `describe` words it.
template <class Describe>
std::vector<std::string> Rows(const Variant& recordset, Describe describe)
{
    std::vector<std::string> rows;
    RecordsetRef records = VarToRecordsetRef(recordset);
    if (!records || records->RecordCount() == 0) return rows;
    for (records->MoveFirst(); !records->Eof(); records->MoveNext()) rows.push_back(describe(*records));
    return rows;
}

std::string Joined(const std::vector<std::string>& items, std::size_t shown)
{
    std::string text;
    for (std::size_t i = 0; i < std::min(shown, items.size()); ++i) text += (i ? ", " : "") + items[i];
    return items.size() > shown ? text + ", ..." : text;
}

// The calls of one program on the session server: a new session object for each call, as a
// program of this computer (the process itself) reaches it.
class SessionCalls {
public:
    explicit SessionCalls(std::shared_ptr<ComPlusHost> host) : host_(std::move(host))
    {
        caller_.identities.fill(os::currentUser());
        caller_.trusted = true;
    }

    template <class Interface, class Body>
    void Run(const std::string& step, Body body)
    {
        Variant value;
        host_->createHandle(ProgId_TalvoSession)->call(caller_, [&](ServerObject& object) {
            body(dynamic_cast<Interface&>(object), value);
        });
        if (IsFailedVResult(value)) throw StepFailure(step, ResultMessage(value));
    }

private:
    std::shared_ptr<ComPlusHost> host_;
    CallerInfo caller_;
};

std::string SignOn(SessionCalls& calls, const std::string& installation, const std::string& password)
{
    const std::string step = std::string("Inicio de sesión: ") + DemoUser + " en " + DemoCompany;
    Variant ok, descriptor, total, talvo, custom;
    const std::string account = std::string(DemoDomain) + "\\" + DemoUser;
    const std::string enciphered = EncryptText(password, KV_DEMO_DICTIONARY_KEY);
    calls.Run<ITalvoSession>(step, [&](ITalvoSession& s, Variant& value) {
        s.Login(installation, account, enciphered, os::computerName(), DemoCompany, ok, descriptor, total, talvo,
                custom, value);
    });
    if (!ok.toBool()) throw StepFailure(step, "usuario o clave no válidos");
    say(step, "correcto (descriptor " + MaskedClientDescriptor(VarToStr(descriptor)) +
                  ", acceso total: " + (total.toBool() ? "sí" : "no") + ")");
    return VarToStr(descriptor);
}

void AskPermission(SessionCalls& calls, const std::string& descriptor, const std::string& when)
{
    const std::string step = "Permiso para el proceso " + std::to_string(DemoProcess) + " (" + when + ")";
    bool allowed = false;
    calls.Run<ITalvoSecurity>(step, [&](ITalvoSecurity& s, Variant& value) {
        s.CanI(descriptor, DemoProcess, allowed, value);
    });
    say(step, allowed ? "sí" : "no");
}

// The module whose menu is shown: the first one the user sees.
std::int32_t ShowModules(SessionCalls& calls, const std::string& descriptor)
{
    Variant modules;
    calls.Run<ITalvoSession>("Módulos", [&](ITalvoSession& s, Variant& value) {
        s.GetModules(descriptor, modules, value);
    });
    std::int32_t first = 0;
    const auto listed = Rows(modules, [&](Recordset& row) {
        if (first == 0) first = row.Value("NumeroModulo").toInt32();
        return VarToStr(row.Value("NumeroModulo")) + " " + VarToStr(row.Value("DescripcionMenu"));
    });
    if (listed.empty())
        throw StepFailure("Módulos", "el usuario no ve ningún módulo en " + std::string(DemoCompany));
    say("Módulos", std::to_string(listed.size()) + " (" + Joined(listed, listed.size()) + ")");
    return first;
}

void ShowMenu(SessionCalls& calls, const std::string& descriptor, std::int32_t module)
{
    const std::string step = "Menú del módulo " + std::to_string(module);
    Variant items;
    calls.Run<ITalvoSession>(step, [&](ITalvoSession& s, Variant& value) {
        s.GetMenuItems(descriptor, module, Variant(), false, items, value);
    });
    const auto captions = Rows(items, [](Recordset& row) { return VarToStr(row.Value("DescripcionMenu")); });
    say(step, std::to_string(captions.size()) + " entradas (" + Joined(captions, CaptionsShown) + ")");
}

// Who is on, never with the sessions' descriptors, which are credentials.
void ShowSignedOnUsers(SessionCalls& calls, const std::string& descriptor)
{
    Variant users;
    calls.Run<ITalvoSecurity>("Usuarios conectados", [&](ITalvoSecurity& s, Variant& value) {
        s.GetLogUsers(descriptor, users, value);
    });
    const auto listed = Rows(users, [](Recordset& row) {
        return VarToStr(row.Value("Usuario")) + " en " + VarToStr(row.Value("Empresa")) + " desde " +
               VarToStr(row.Value("TerminalName"));
    });
    say("Usuarios conectados", std::to_string(listed.size()) + " (" + Joined(listed, listed.size()) + ")");
}

void WalkTheSession(SessionCalls& calls, const std::string& installation, const std::string& password)
{
    const std::string descriptor = SignOn(calls, installation, password);

    // A process is answered only for a program that registered as running it.
    AskPermission(calls, descriptor, "programa sin registrar");
    ShowMenu(calls, descriptor, ShowModules(calls, descriptor));
    const std::string registration = "Programa del proceso " + std::to_string(DemoProcess) + " registrado";
    calls.Run<ITalvoSession>(registration, [&](ITalvoSession& s, Variant& value) {
        s.RegisterApp(descriptor, DemoProcess, value);
    });
    say(registration, "correcto");
    AskPermission(calls, descriptor, "programa registrado");

    ShowSignedOnUsers(calls, descriptor);

    calls.Run<ITalvoSession>("Cierre de sesión", [&](ITalvoSession& s, Variant& value) {
        s.LogOut(descriptor, value);
    });
    say("Cierre de sesión", "correcto");
}

// What a deployed server finds on its computer: the name it goes by among the installation's
// servers (Services.Ini [Vostrel] ComputerName: this machine is not called as the demo dictionary's
// server), the installation's message catalogue in its server folder, where error results take
// their texts from, and the exception registrar the host installs at start-up. What is there
// already is kept.
void PrepareServer(const std::string& installation, const std::string& server)
{
    IniFile services(ObjectSettingsPath());
    if (text::trim(services.readString("Vostrel", "ComputerName", "")).empty())
        services.writeString("Vostrel", "ComputerName", server);
    say("Servidor de sesiones", ComputerName() + " (" + services.path().string() + ")");

    const std::filesystem::path folder =
        sysinfo::TKvSysInfoGateWay::SysServerNewInstance(installation)->ServerSystemDir();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(KV_DEMO_CATALOGUE, folder / "talvo_msg.atg",
                               std::filesystem::copy_options::skip_existing);
    say("Catálogo de mensajes", (folder / "talvo_msg.atg").string());

    registrar::InstallExceptionRegistrar();
    say("Registro de excepciones", registrar::DefaultRegistrationLog().string());
}

// The server host's settings for as long as the objects run here: per-thread loggers (the objects
// install their own) and this host, for this computer, as the data object's. Both are undone on
// the way out, so the rest of the program logs to the process's logger again.
class InProcessServer {
public:
    InProcessServer() : host_(std::make_shared<ComPlusHost>())
    {
        for (const ComPlusClass& info : VostrelClasses()) host_->registerClass(info);
        SetServerHostMode(true);
        CoTalvoData::SetHost(host_);
    }
    ~InProcessServer()
    {
        CoTalvoData::SetHost(nullptr);
        host_.reset();   // the pooled data object goes with its host, still in host mode
        SetServerHostMode(false);
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    const std::shared_ptr<ComPlusHost>& host() const { return host_; }

private:
    std::shared_ptr<ComPlusHost> host_;
};

} // namespace

int SignOnDemoUser(const std::string& installation)
{
    try {
        const std::vector<SeedTable> seed = ParseSeed(DemoSeedSource());
        std::cout << "Sesión de demostración en " << installation
                  << " (objetos del servidor de sesiones en este proceso)\n";
        // The dictionary's server of the session objects, which serves the domains users sign on in.
        PrepareServer(installation, SeedCell(seed, "Server", "ComponentesMTS", "S", "NombreServer"));
        InProcessServer objects;
        SessionCalls calls(objects.host());
        WalkTheSession(calls, installation, DemoPassword(seed));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kovex-demo: " << e.what() << '\n';
        return 1;
    }
}

} // namespace kv::demo
