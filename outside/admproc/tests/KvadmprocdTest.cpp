// kvadmprocd as a process, reached as the log-on server wrapper reaches an application server:
// TComponentConnectionBR to its Unix socket by class id, then "Execute" late-bound with the
// client descriptor first.

#include "demo/remote/ChildProcess.h"
#include "outside/admproc/HotFixList.h"
#include "outside/admproc/TAdmProcServer.h"
#include "platform/result/TVarResult.h"
#include "platform/socket/TComponentConnectionBR.h"
#include "platform/socket/tests/RawExchange.h"
#include "runtime/com/ComErrors.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace kv::admproc {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kDescriptor = "DEMO01/001DEMOSRV             USR-0001            EMP-0002            ";

struct Answer {
    bool failed = false;
    std::string message;
    std::string ownerData;
};

class Kvadmprocd : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }

    void Start(std::vector<std::string> more)
    {
        process_.reset();
        std::vector<std::string> arguments{KV_ADMPROCD, "--socket", socket_.string(), "--folder", folder_.path().string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        process_ = std::make_unique<demo::ChildProcess>(arguments, folder_.path() / "kvadmprocd");
        process_->WaitForOutput(std::regex("kvadmprocd: listening on (.*)"), 30s);
    }

    // Execute(descriptor, process, var params, var owner data) on a new connection, as the wrapper does.
    Answer Execute(const std::string& descriptor, const std::string& process)
    {
        TComponentConnectionBR connection;
        connection.SetComputerName(socket_.string());
        connection.SetConnectionType(ctSocket);
        connection.SetServerGUID(AdmProcClsid.toString());
        connection.SetServerName(AdmProcProgId);
        connection.ConnectWithProbe(5000);
        auto server = connection.AppServer().objectAs<IDispatchObj>();
        EXPECT_TRUE(server);
        DispId id = 0;
        if (HResult hr = server->GetIDsOfNames("Execute", id); hr != S_OK) raiseInvokeFailure(hr, {});
        Variant params{std::string()};
        Variant ownerData;
        std::vector<Variant> args{Variant::reference(ownerData), Variant::reference(params), Variant(process),
                                  Variant(descriptor)};
        Variant result;
        ExcepInfo excep;
        if (HResult hr = server->Invoke(id, DISPATCH_METHOD, args, &result, &excep); hr != S_OK)
            raiseInvokeFailure(hr, excep);
        server.reset();
        connection.SetConnected(false);
        Answer answer{IsFailedVResult(result), {}, ownerData.isEmpty() ? std::string() : VarToStr(ownerData)};
        if (answer.failed) answer.message = TVarResult::VResultToVarResult(result)->Message;
        return answer;
    }

    kv::testing::TempFolder folder_;
    fs::path socket_ = folder_.path() / "run" / "admproc.sock";
    std::unique_ptr<demo::ChildProcess> process_;
};

TEST_F(Kvadmprocd, ListsTheInstalledHotFixes)
{
    fs::copy_file(fs::path(KV_ADMPROC_DEMO) / HotFixFileName, folder_.path() / HotFixFileName);
    const Answer answer = Execute(kDescriptor, "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE");
    EXPECT_FALSE(answer.failed) << answer.message;
    EXPECT_EQ(answer.ownerData, HotFixText(ReadHotFixes(folder_.path() / HotFixFileName)));
    EXPECT_NE(answer.ownerData.find("HF-0031  21/07/2026  Nuevas alícuotas de retención"), std::string::npos) << answer.ownerData;
    // The process name ignores ASCII case.
    EXPECT_EQ(Execute(kDescriptor, "adm_proc\\hotfix_instalados_execute").ownerData, answer.ownerData);
}

// Each refusal is an error result with its reason; the owner data stays empty and the server serves on.
TEST_F(Kvadmprocd, AnswersAnErrorResultForWhatItCannotServe)
{
    struct Case { std::string descriptor, process, listLine, message; };
    const std::vector<Case> cases{
        {kDescriptor, "ADM_PROC\\OTRO_PROCESO", "HF-1 | 2026-01-01 | a\n", "Proceso desconocido: ADM_PROC\\OTRO_PROCESO"},
        {"   ", "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE", "HF-1 | 2026-01-01 | a\n", "Descriptor de cliente inválido"},
        {kDescriptor, "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE", "",
         "No se pudo obtener la lista de hot fixes instalados (no existe HotFixInstalados.txt)"},
        {kDescriptor, "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE", "HF-1 | ayer | a\n",
         "No se pudo obtener la lista de hot fixes instalados (línea 1 mal formada: se espera NÚMERO | AAAA-MM-DD | "
         "DESCRIPCIÓN)"},
    };
    for (const Case& c : cases) {
        std::error_code error;
        fs::remove(folder_.path() / HotFixFileName, error);
        if (!c.listLine.empty()) std::ofstream(folder_.path() / HotFixFileName) << c.listLine;
        const Answer answer = Execute(c.descriptor, c.process);
        EXPECT_TRUE(answer.failed) << c.process;
        EXPECT_EQ(answer.message, c.message);
        EXPECT_EQ(answer.ownerData, "");
    }
}

// A session server that cannot be asked proves nothing: the caller gets no list, and is told why.
TEST_F(Kvadmprocd, ServesNothingWhenTheSessionServerCannotBeAsked)
{
    fs::copy_file(fs::path(KV_ADMPROC_DEMO) / HotFixFileName, folder_.path() / HotFixFileName);
    Start({"--session-socket", (folder_.path() / "nadie.sock").string()});
    const Answer answer = Execute(kDescriptor, "ADM_PROC\\HOTFIX_INSTALADOS_EXECUTE");
    EXPECT_TRUE(answer.failed);
    EXPECT_EQ(answer.message.rfind("No se pudo validar el descriptor de cliente (", 0), 0u) << answer.message;
    EXPECT_EQ(answer.ownerData, "");
}

// A reply nobody asked for is a damaged block, whatever its action: it is answered "Invalid data
// packet" alone (nothing is made for it, the request behind it is never read) and the connection
// ends; the daemon serves the next caller.
TEST_F(Kvadmprocd, AnUnaskedReplyIsADamagedBlockAndEndsItsConnection)
{
    const std::vector<std::uint8_t> create = kv::testing::BlockBytes(CallSig | asCreateObject, {Variant(AdmProcProgId)});
    struct Case { const char* what; std::int32_t signature; std::vector<Variant> values; };
    for (const Case& c : std::vector<Case>{{"a creation", ResultSig | asCreateObject, {Variant(AdmProcProgId)}},
                                           {"a server list", ResultSig | asGetAppServers, {}}}) {
        std::vector<std::uint8_t> bytes = kv::testing::BlockBytes(c.signature, c.values);
        bytes.insert(bytes.end(), create.begin(), create.end());
        const kv::testing::RawAnswer answer = kv::testing::ExchangeRaw(kv::testing::ConnectUnix(socket_.string()), bytes);
        ASSERT_EQ(answer.blocks.size(), 1u) << c.what;
        EXPECT_EQ(kv::testing::ErrorText(answer.blocks[0]), "Invalid data packet") << c.what;
        EXPECT_TRUE(answer.hungUp) << c.what;
    }
    EXPECT_EQ(Execute(kDescriptor, "ADM_PROC\\OTRO_PROCESO").message, "Proceso desconocido: ADM_PROC\\OTRO_PROCESO");
}

} // namespace
} // namespace kv::admproc
