#pragma once
// What the log-on session tests share: a fresh machine (temporary KOVEX_ROOT), a scripted log-on
// server, a desktop that records shell starts, created objects and message boxes, a
// system-information source with the installation's client and platform records, and the
// diagnostic log redirected to a file of the test.

#include "ScriptedLogOn.h"

#include "launcher/core/TLogueo.h"
#include "launcher/core/TLogueoDesktop.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/os/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::launcher::testing {

inline constexpr const char* InstallationKey = "000001/001";
inline constexpr const char* CommonClientFolder = "/opt/kovex/comun";

// An automation object answering MessageBox, MessageDetailedBox and ActualizarEjecutable with the
// queued answers (the last repeats), or raising when `fails`.
class ScriptedObject final : public IDispatchObj {
public:
    HResult GetIDsOfNames(std::string_view name, DispId& id) const noexcept override;
    HResult Invoke(DispId id, std::uint16_t kind, std::span<Variant> args, Variant* result,
                   ExcepInfo* excep) noexcept override;

    struct Call {
        std::string name;
        std::vector<Variant> args;   // first argument first
    };
    std::vector<Call> calls;
    std::deque<std::int32_t> answers{1};
    bool fails = false;
};

struct ShellCall {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string folder;
    int showMode = 0;
    std::vector<std::string> environment;   // the start's own variables
    bool watched = false;                   // the start watches the program's first seconds
};

struct BoxCall {
    std::int32_t owner = 0;
    std::string text;
    std::string caption;
    std::int32_t flags = 0;
};

class LogueoTest : public ::testing::Test {
protected:
    LogueoTest();
    ~LogueoTest() override;

    // A session over `server` with these command-line parameters (parameter 1 first) and the test
    // executable (stamped 2.5.0.0) as the launcher's file.
    std::unique_ptr<TLogueo> makeLogueo(std::vector<std::string> parameters = defaultParameters());
    static std::vector<std::string> defaultParameters();

    // The installation's client setting UpdateAutomatico ("" leaves the line out).
    void setAutoUpdate(const std::string& value);
    // Lines of the diagnostic log written so far.
    std::vector<std::string> logLines() const;
    bool logHas(const std::string& text) const;

    static std::string programFile();

    std::shared_ptr<ScriptedLogOn> server = std::make_shared<ScriptedLogOn>();
    int factoryCalls = 0;
    std::string factoryError;   // the factory raises with this text when not empty

    // The recording desktop.
    std::vector<ShellCall> shellCalls;
    std::deque<std::intptr_t> shellResults{42};
    std::map<std::string, std::shared_ptr<ScriptedObject>> objects;   // by ProgID
    std::vector<std::string> objectsAsked;
    std::vector<BoxCall> boxes;
    std::int32_t boxAnswer = 1;
    bool interactive = true;

    sysinfo::testing::FakeSysInfoSource sysInfo;

private:
    os::testing::TempFolder temp_;
    os::testing::ScopedEnv root_{"KOVEX_ROOT", temp_.path().string()};
    std::unique_ptr<sysinfo::ScopedSysInfoSource> sysInfoSeam_;
    std::unique_ptr<ScopedDesktop> desktopSeam_;
};

} // namespace kv::launcher::testing
