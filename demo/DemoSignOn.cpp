#include "demo/DemoSignOn.h"

#include "demo/walk/DemoWalk.h"
#include "outside/registrar/TExceptionRegistrarServer.h"
#include "platform/log/TLogFile.h"
#include "platform/result/TVarResult.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/data/Recordset.h"
#include "runtime/os/Os.h"
#include "server/objects/ITalvoSession.h"
#include "server/objects/ObjectSettings.h"
#include "server/objects/TalvoCreators.h"
#include "server/objects/VostrelLibrary.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kv::demo {
namespace {

using namespace kv::objects;

constexpr std::size_t CaptionsShown = 3;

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

std::string SignOn(SessionCalls& calls, const std::string& installation)
{
    const std::string step = std::string("Inicio de sesión: ") + DemoUser + " en " + DemoCompany;
    Variant ok, descriptor, total, talvo, custom;
    const std::string account = std::string(DemoDomain) + "\\" + DemoUser;
    const std::string enciphered = EncipheredDemoPassword();
    calls.Run<ITalvoSession>(step, [&](ITalvoSession& s, Variant& value) {
        s.Login(installation, account, enciphered, os::computerName(), DemoCompany, ok, descriptor, total, talvo,
                custom, value);
    });
    if (!ok.toBool()) throw StepFailure(step, "usuario o clave no válidos");
    Say(step, "correcto (descriptor " + MaskedClientDescriptor(VarToStr(descriptor)) +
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
    Say(step, allowed ? "sí" : "no");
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
    Say("Módulos", std::to_string(listed.size()) + " (" + Joined(listed, listed.size()) + ")");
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
    Say(step, std::to_string(captions.size()) + " entradas (" + Joined(captions, CaptionsShown) + ")");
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
    Say("Usuarios conectados", std::to_string(listed.size()) + " (" + Joined(listed, listed.size()) + ")");
}

void WalkTheSession(SessionCalls& calls, const std::string& installation)
{
    const std::string descriptor = SignOn(calls, installation);

    // A process is answered only for a program that registered as running it.
    AskPermission(calls, descriptor, "programa sin registrar");
    ShowMenu(calls, descriptor, ShowModules(calls, descriptor));
    const std::string registration = "Programa del proceso " + std::to_string(DemoProcess) + " registrado";
    calls.Run<ITalvoSession>(registration, [&](ITalvoSession& s, Variant& value) {
        s.RegisterApp(descriptor, DemoProcess, value);
    });
    Say(registration, "correcto");
    AskPermission(calls, descriptor, "programa registrado");

    ShowSignedOnUsers(calls, descriptor);

    calls.Run<ITalvoSession>("Cierre de sesión", [&](ITalvoSession& s, Variant& value) {
        s.LogOut(descriptor, value);
    });
    Say("Cierre de sesión", "correcto");
}

// The server's files, and the exception registrar the host installs at start-up.
void PrepareServer(const std::string& installation)
{
    PrepareServerFiles(installation);
    registrar::InstallExceptionRegistrar();
    Say("Registro de excepciones", registrar::DefaultRegistrationLog().string());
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
        std::cout << "Sesión de demostración en " << installation
                  << " (objetos del servidor de sesiones en este proceso)\n";
        PrepareServer(installation);
        InProcessServer objects;
        SessionCalls calls(objects.host());
        WalkTheSession(calls, installation);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kovex-demo: " << e.what() << '\n';
        return 1;
    }
}

} // namespace kv::demo
