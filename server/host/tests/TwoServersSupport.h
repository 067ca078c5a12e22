#pragma once
// Two servers of one installation, each a real vostreld process: SRV1 and SRV2 serve the session
// object over their own Unix socket and ephemeral TCP port, hold the same peer key, and read the
// installation through one real kvsysinfod. Each server has a KOVEX_ROOT of its own, as a computer
// has its own machine folders; the installation itself (the dictionary database, its server
// folder with the message catalogue, the dictionary key) lies once, in the fixture's root.
//
// The installation is the system tests' one (tests/data/installation.sql of server/system) with
// its servers taken out of the reload walk, and these server rows added:
//   SRV1    at address "SRV1"
//   SRV2    at address "SRV2-IP" (SRV1's [Peers] maps both names to SRV2's daemon)
//   SRV1-B  at address "SRV1" (another name of SRV1: SRV1's [Peers] leads it back to SRV1's daemon)

#include "outside/sysinfo/tests/ServiceProcess.h"
#include "platform/socket/TSocketConnection.h"
#include "runtime/com/IDispatchObj.h"
#include "server/dictionary/tests/DictionaryTestSupport.h"
#include "server/host/tests/HostTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {
class TDataDispatch;
}

namespace kv::host::testing {

// A session object made on a daemon's Unix socket, called by name: arguments in natural order,
// outputs as Variant::reference. Each call puts the installation number first, as a program that
// may reach another server's sessions does (the activation ends with every method).
class SessionClient {
public:
    SessionClient(const std::filesystem::path& socket, std::string hlNumber);
    ~SessionClient();
    SessionClient(const SessionClient&) = delete;
    SessionClient& operator=(const SessionClient&) = delete;

    void Call(std::string_view method, const std::vector<Variant>& args);

    // Login with no company; answers the client descriptor ("" when refused, with `value` set).
    std::string Login(const std::string& user, const std::string& cipheredPassword, const std::string& terminal,
                      Variant& value);
    std::string UserName(const std::string& descriptor, Variant& value);   // "sin llamar" when not written
    bool CanI(const std::string& descriptor, std::int32_t action, Variant& value);
    void RegisterApp(const std::string& descriptor, std::int32_t process, Variant& value);
    // The addresses of the installation's update sources, each followed by ",".
    std::string UpdateSourceAddresses(Variant& value);
    // A column of the installation's update sources, each value followed by ",".
    std::string UpdateSourceColumn(const std::string& column, Variant& value);

private:
    std::string hlNumber_;
    TSocketConnection connection_;
    std::shared_ptr<TDataDispatch> session_;
};

class TwoServersTest : public dictionary::testing::DictionaryTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void Load(Connection& database) override;

    // A session client on the server's Unix socket, putting the installation number (or none).
    std::unique_ptr<SessionClient> Client(const std::string& server);
    std::unique_ptr<SessionClient> ClientOfNoInstallation(const std::string& server);
    // Signs the general administrator "admin" on at the server through its own socket.
    std::string SignOnAdmin(const std::string& server, const std::string& terminal);

    std::filesystem::path ServerRoot(const std::string& server) const { return root() / server; }
    // Everything the server's objects wrote to their logs so far.
    std::string ServerLog(const std::string& server) const;
    Daemon& Server(const std::string& server) { return server == "SRV1" ? *srv1_ : *srv2_; }

    // Code, component, method and texts of an error result as one text; "" for success.
    static std::string ResultText(const Variant& value);

    // More [Peers] lines for SRV1, set before SetUp.
    std::string srv1MorePeers_;
    // False (set before SetUp): SetUp starts neither SRV1 nor SRV2, only the information service.
    bool startSrv1AndSrv2_ = true;
    // [Limits] lines of every daemon started from now on.
    std::string hostLimits_;

    // One more server of the installation, with no peers, in ServerRoot(folder): its daemon's ini
    // names it `hostName`, and its Services.Ini names it `objectsName` ([Vostrel] ComputerName)
    // unless that is empty. Answers once it listens or ended.
    std::unique_ptr<Daemon> StartAnotherServer(const std::string& folder, const std::string& hostName,
                                               const std::string& objectsName);
    // One more server of the installation in ServerRoot(folder), named `name`, with these [Peers]
    // lines and `remote` ([Remote] lines) in place of the usual time-outs. Answers once it listens
    // or ended.
    std::unique_ptr<Daemon> StartPeeredServer(const std::string& folder, const std::string& name,
                                              const std::string& peers, const std::string& remote);

private:
    std::unique_ptr<Daemon> StartServer(const std::string& folder, const std::string& name, const std::string& peers,
                                        int port, const std::string& remote = "ConnectTimeout=2000\nCallTimeout=20000\n");
    void WriteMachineFiles(const std::filesystem::path& serverRoot, int sysinfoPort,
                           const std::string& moreServices = "") const;

    std::unique_ptr<sysinfo::testing::ServiceProcess> sysinfo_;
    std::unique_ptr<Daemon> srv2_;
    std::unique_ptr<Daemon> srv1_;
};

} // namespace kv::host::testing
