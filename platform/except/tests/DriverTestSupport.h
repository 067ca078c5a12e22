#pragma once
// What the exception driver's tests share: one machine per test process (KOVEX_ROOT in a temporary
// folder, a Log.Ini that writes every kind to one folder, the demo catalogue in the system folder
// of the installation "PRUEB1/001"), a system-information source that describes that installation,
// a registration server that records or fails, and a dictionary label source kept in memory.

#include "platform/except/DictionaryLabels.h"
#include "platform/except/ExceptionRegistrar.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/SysInfoSource.h"
#include "platform/sysinfo/tests/FakeSysInfoSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::excepttest {

inline constexpr const char* kKey = "PRUEB1/001";

struct Machine {
    std::filesystem::path root;
    std::filesystem::path logs;        // every log file, ending without "/"
    std::filesystem::path systemDir;   // the installation's ServerSystemDir, with talvo_msg.atg
};
const Machine& machine();

std::vector<std::string> logLines(const std::string& fileName);   // in machine().logs, split at CR LF
std::string lastLogLine(const std::string& fileName);
inline constexpr const char* kProcessLog = "proceso.log";

// The server record text for a key and a system folder.
std::string serverRecord(const std::string& key, const std::string& systemDir);

struct RegistrarCall {
    std::string Key, User, Terminal, Company, EventType;
    std::int32_t ErrorType = 0;
    std::string Component, Method, Message, NativeMessage;
    std::int32_t ErrorCode = 0;
};

// Registration servers for a scope: one that records the calls, answering `answer` and `hresult`.
class RegistrarFake {
public:
    RegistrarFake();
    std::vector<RegistrarCall> calls;
    std::int32_t hresult = 0;
    Variant answer;            // Empty: success
    int created = 0;

private:
    ScopedExceptionRegistrarClass scope_;
};

class LabelFake final : public DictionaryLabelSource {
public:
    std::string Label(const std::string& key, DictionaryLabelKind kind, std::string_view name) override;
    std::map<std::string, std::string> datasets, fields;
    std::vector<std::string> asked;   // "D key name" / "F key name"
    bool fail = false;                // raises kv::Exception "diccionario caído"
};

// The machine, the installation "PRUEB1/001" known to the system-information service, labels and
// a recording registrar.
class DriverTest : public ::testing::Test {
protected:
    DriverTest();
    sysinfo::testing::FakeSysInfoSource sysinfo;
    LabelFake labels;
    RegistrarFake registrar;

private:
    sysinfo::ScopedSysInfoSource sysinfoScope_{sysinfo};
    ScopedDictionaryLabelSource labelScope_{labels};
};

// A result as a VResult variant answers it.
std::shared_ptr<TVarResult> resultOf(const Variant& vresult);

} // namespace kv::excepttest
