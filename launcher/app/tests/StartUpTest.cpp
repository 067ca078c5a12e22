// The launcher's start-up over fakes of the outside world, offscreen: the order of its steps, what
// is on screen at the sign-on, and how each failure ends it. Boxes are recorded and closed as soon
// as they show; the main window is closed (answering yes to the question) once the loop runs.

#include "launcher/app/QuendalMain.h"
#include "launcher/app/TQuendalApplication.h"
#include "launcher/core/EarlyFailureNotice.h"
#include "launcher/testing/FakeMenuPlatformAdapter.h"
#include "launcher/ui/TKvFrmTransient.h"
#include "launcher/ui/TfrmMenuKovex.h"
#include "runtime/core/Exceptions.h"
#include "runtime/core/testing/TestThread.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

namespace kv::launcher {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t IDYES = 6;

QWidget* TopLevel(const char* className)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (std::strcmp(widget->metaObject()->className(), className) == 0) return widget;
    return nullptr;
}

// Records the windows that show (and the texts of boxes, closed at once).
class ShowWatcher : public QObject {
public:
    ShowWatcher(std::vector<std::string>& shown, std::vector<std::string>& boxes) : shown(shown), boxes(boxes) {}
    std::vector<std::string>& shown;
    std::vector<std::string>& boxes;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(object);
        if (!widget->isWindow()) return false;
        shown.emplace_back(widget->metaObject()->className());
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            boxes.push_back(box->text().toStdString());
            QTimer::singleShot(0, box, [box] { box->close(); });
        }
        return false;
    }
};

struct StartUpRun;

// The adapter the window makes: signs on as told and notes, at the sign-on, what the user sees.
class FakeAdapter final : public testing::FakeMenuPlatformAdapter {
public:
    explicit FakeAdapter(StartUpRun& run);
    bool LogOn() override;
    std::int32_t ShowMessage(std::int32_t owner, const std::string& text, const std::string& caption,
                             std::int32_t flags) override;

private:
    StartUpRun& run_;
};

// One run of quendalMain over the fakes.
struct StartUpRun {
    // What the fakes answer.
    bool talvoPlatform = true;
    bool signOnSucceeds = true;
    bool signOnEnded = false;           // a status that ends the launcher silently (10: self-update)
    std::optional<std::string> serviceFailure;
    std::vector<std::string> keys = {"DEMO01/001"};
    std::function<void()> inLoop;      // runs as the message loop is entered, before the window closes

    // What happened.
    std::vector<std::string> steps;     // start-up's steps and the fakes' calls, in order
    std::optional<AdapterRequest> request;
    std::vector<std::string> shown;
    std::vector<std::string> boxes;
    kv::testing::TempFolder folder;

    int Start(std::vector<std::string> arguments)
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        arguments.insert(arguments.begin(), "quendal");
        // Laid out back to back, as the kernel lays out a process's arguments.
        std::string memory;
        for (const auto& argument : arguments) memory.append(argument).push_back('\0');
        std::vector<char*> argv;
        for (std::size_t at = 0; at < memory.size(); at += std::strlen(&memory[at]) + 1) argv.push_back(&memory[at]);
        argv.push_back(nullptr);
        const int code = kv::launcher::quendalMain(static_cast<int>(argv.size() - 1), argv.data(), Dependencies());
        argumentMemory = memory;
        return code;
    }

    StartUpDependencies Dependencies()
    {
        StartUpDependencies d;
        d.programFolder = folder.path().string();
        d.programFileName = (folder.path() / "quendal").string();
        d.clientKeys = [this] {
            steps.push_back("client keys");
            return keys;
        };
        d.readInstallation = [this](const std::string& installation) {
            steps.push_back("read " + installation);
            if (serviceFailure) throw Exception(*serviceFailure);
            return InstallationFacts{"CL", "1", "", ""};
        };
        d.makeAdapter = [this](const AdapterRequest& r) {
            steps.push_back("adapter made");
            request = r;
            return std::make_shared<FakeAdapter>(*this);
        };
        d.onStep = [this](std::string_view step) {
            steps.emplace_back(step);
            if (step == "title") {
                auto* watcher = new ShowWatcher(shown, boxes);
                watcher->setParent(qApp);
                qApp->installEventFilter(watcher);
            }
            if (step == "message loop") {
                if (inLoop) inLoop();
                QTimer::singleShot(0, [] { TopLevel("kv::launcher::TfrmMenuKovex")->close(); });
                // Closing the main window must end the loop; a loop that goes on fails, not hangs.
                QTimer::singleShot(20000, qApp, [] {
                    ADD_FAILURE() << "the loop went on after the main window closed";
                    QApplication::exit(1);
                });
            }
        };
        return d;
    }

    std::string argumentMemory;
};

FakeAdapter::FakeAdapter(StartUpRun& run) : run_(run)
{
    installationId = "DEMO01/001";
    workingDir = (run.folder.path() / "Wrk").string() + "/";
    companyName = "Comercial Andes Ltda.";
    session->country = "CL";
    session->kind = "1";
    talvoPlatform = run.talvoPlatform;
    signOnEnded = run.signOnEnded;
    answerWhenNoneLeft = IDYES;
}

bool FakeAdapter::LogOn()
{
    QWidget* splash = TopLevel("kv::launcher::TKvFrmTransient");
    QWidget* window = TopLevel("kv::launcher::TfrmMenuKovex");
    auto* application = static_cast<TQuendalApplication*>(qApp);
    run_.steps.push_back(std::string("LogOn: ") + QApplication::applicationDisplayName().toStdString() +
                         (splash && splash->isVisible() ? ", splash shown" : ", no splash") +
                         (window && !window->isVisible() ? ", window hidden" : ", no hidden window") +
                         (application->HasExceptionEvent() ? ", exception event" : "") +
                         (application->HasHelpHandler() ? ", help handler" : ""));
    return run_.signOnSucceeds;
}

std::int32_t FakeAdapter::ShowMessage(std::int32_t owner, const std::string& text, const std::string& caption,
                                      std::int32_t flags)
{
    const bool loopThread = QThread::currentThread() == qApp->thread();
    run_.steps.push_back("asked: " + text + (loopThread ? "" : " (fuera del hilo)"));
    return FakeMenuPlatformAdapter::ShowMessage(owner, text, caption, flags);
}

const std::vector<std::string> DemoArguments = {"DEMO01/001", "S", "ana", "1"};

TEST(StartUp, RunsItsStepsInOrderAndTheLoopAfterAGoodSignOn)
{
    struct Case {
        bool talvoPlatform;
        std::string signOn;
    };
    for (const Case& c : {Case{true, "LogOn: Iniciando..., splash shown, window hidden, exception event, help handler"},
                          Case{false, "LogOn: Iniciando..., splash shown, window hidden, help handler"}}) {
        StartUpRun run;
        run.talvoPlatform = c.talvoPlatform;
        EXPECT_EQ(run.Start(DemoArguments), 0);
        std::vector<std::string> expected = {"title", "installation", "read DEMO01/001", "client record", "splash",
                                             "exception handler", "adapter made", "main window", "help handler"};
        if (c.talvoPlatform) expected.push_back("exception event");
        for (std::string step : {"log on", c.signOn.c_str(), "layout", "message loop"}) expected.push_back(step);
        expected.push_back("asked: ¿Está seguro de que desea cerrar la sesión de " +
                           std::string("TALVO") + "?");
        expected.push_back("clean-up");
        EXPECT_EQ(run.steps, expected) << "Talvo platform " << c.talvoPlatform;
        EXPECT_EQ(run.shown, (std::vector<std::string>{"kv::launcher::TKvFrmTransient", "kv::launcher::TfrmMenuKovex"}));
        EXPECT_EQ(run.boxes, std::vector<std::string>{});
        // The window's going saved the user's arrangement (its folder is made on this platform only).
        if (c.talvoPlatform) {
            EXPECT_TRUE(fs::exists(run.folder.path() / "Wrk" / "menu_ana.ini"));
        }
    }
}

TEST(StartUp, ASystemInformationFailureShowsOneBoxAndNothingElse)
{
    StartUpRun run;
    run.serviceFailure = "El servicio de información del sistema no está disponible.";
    EXPECT_EQ(run.Start(DemoArguments), 1);
    EXPECT_EQ(run.steps, (std::vector<std::string>{"title", "installation", "read DEMO01/001"}));
    EXPECT_EQ(run.boxes, std::vector<std::string>{*run.serviceFailure});
    EXPECT_EQ(run.shown, std::vector<std::string>{"QMessageBox"});
    EXPECT_FALSE(run.request.has_value()) << "no log-on object may be made";
}

TEST(StartUp, NoInstallationKnownEndsLikeAServiceFailure)
{
    StartUpRun run;
    run.keys = {"DEMO01/001", "DEMO02/001"};
    EXPECT_EQ(run.Start({"", "S", "ana", "1"}), 1);
    EXPECT_EQ(run.steps, (std::vector<std::string>{"title", "client keys"}));
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.shown, std::vector<std::string>{"QMessageBox"});
}

// A named installation that cannot exist is said by its name, and nothing else starts: no other
// installation is read or signed on to in its place.
TEST(StartUp, ANamedInstallationThatCannotExistEndsWithItsName)
{
    StartUpRun run;
    EXPECT_EQ(run.Start({"NOEXISTE/999", "S", "ana", "1"}), 1);
    EXPECT_EQ(run.steps, (std::vector<std::string>{"title"}));
    EXPECT_EQ(run.boxes, std::vector<std::string>{"La instalación \"NOEXISTE/999\" no existe."});
    EXPECT_EQ(run.shown, std::vector<std::string>{"QMessageBox"});
    EXPECT_FALSE(run.request.has_value()) << "no log-on object may be made";
}

// A program started from the window that fails at once is told in the session's box while the loop
// runs: the notice comes from the thread that saw the program end and reaches the box on the
// loop's thread. Once the window is gone no notice reaches anything.
TEST(StartUp, AProgramFailingAtOnceIsToldInTheSessionsBox)
{
    StartUpRun run;
    run.inLoop = [] { TestThread([] { ReportEarlyEnd({"falla.exe", 3, 0}); }).join(); };
    EXPECT_EQ(run.Start(DemoArguments), 0);
    const std::string told = "asked: El programa \"falla.exe\" terminó al iniciarse con el código de salida 3.";
    const auto at = std::find(run.steps.begin(), run.steps.end(), told);
    ASSERT_NE(at, run.steps.end()) << "the failure was not told";
    EXPECT_EQ(*(at - 1), "message loop");
    EXPECT_EQ((at + 1)->rfind("asked: ¿Está seguro", 0), 0u) << *(at + 1);

    const std::size_t steps = run.steps.size();
    TestThread([] { ReportEarlyEnd({"falla.exe", 3, 0}); }).join();
    EXPECT_EQ(run.steps.size(), steps);
}

// A refused sign-on (its message is the log-on session's) and a status that ends the launcher
// silently both free the window without showing it; start-up itself shows nothing more. The
// refusal ends the program with 1, the silent end with 0.
TEST(StartUp, AnUnsuccessfulSignOnNeverShowsTheWindow)
{
    for (bool ended : {false, true}) {
        StartUpRun run;
        run.signOnSucceeds = false;
        run.signOnEnded = ended;
        EXPECT_EQ(run.Start(DemoArguments), ended ? 0 : 1) << "ended " << ended;
        ASSERT_GE(run.steps.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(run.steps.end() - 2, run.steps.end()),
                  (std::vector<std::string>{"window freed", "clean-up"}))
            << "ended " << ended;
        EXPECT_EQ(run.shown, std::vector<std::string>{"kv::launcher::TKvFrmTransient"}) << "ended " << ended;
        EXPECT_EQ(run.boxes, std::vector<std::string>{}) << "ended " << ended;
    }
}

// The log-on session gets the chosen installation as parameter 1 and the password; the process's
// memory and the window see the password no more.
TEST(StartUp, ThePasswordReachesOnlyTheLogOnSession)
{
    StartUpRun run;
    EXPECT_EQ(run.Start({"", "S", "ana", "1", "", "(s3creto)", "NoRestore"}), 0);
    ASSERT_TRUE(run.request.has_value());
    EXPECT_EQ(run.request->parameters,
              (std::vector<std::string>{"DEMO01/001", "S", "ana", "1", "", "(s3creto)", "NoRestore"}));
    EXPECT_EQ(run.request->programTitle, "Iniciando...");
    EXPECT_EQ(run.argumentMemory.find("s3creto"), std::string::npos);
    EXPECT_NE(run.argumentMemory.find(std::string("\0()\0NoRestore\0", 14)), std::string::npos);
}

// An exception thrown in an event handler goes to the exception event, or to a plain box without
// one, and never leaves the loop.
TEST(StartUp, NoExceptionLeavesAnEventHandler)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "quendal";
    char* argv[] = {name, nullptr};
    TQuendalApplication application(argc, argv);
    struct Thrower : QObject {
        bool event(QEvent*) override { throw Exception("falla en un evento"); }
    } thrower;
    std::vector<std::string> handled;
    application.SetExceptionEvent([&](QObject* receiver, std::exception_ptr error) {
        EXPECT_EQ(receiver, &thrower);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            handled.emplace_back(e.what());
        }
    });
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(handled, std::vector<std::string>{"falla en un evento"});
}

} // namespace
} // namespace kv::launcher
