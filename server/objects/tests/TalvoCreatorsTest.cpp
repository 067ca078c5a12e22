// The creators reach whatever class the host registered under the ProgIDs: a session object on the
// named server only, a data object of this host through its pool.

#include "server/objects/TalvoCreators.h"
#include "server/objects/Vostrel_TLB.h"

#include "runtime/complus/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv::objects {
namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual std::string Greeting() const = 0;
};

// Answers the computer of the host it was activated on, so a test sees where it runs.
class RemoteSession : public ServerObject, public IGreeter {
public:
    void Activate() override { computer_ = ObjectContext::Current() ? ObjectContext::Current()->ComputerName() : ""; }
    std::string Greeting() const override { return computer_; }

private:
    std::string computer_;
};

class PooledData : public ServerObject, public IGreeter {
public:
    void Activate() override { ++activations_; }
    bool CanBePooled() const override { return true; }
    std::string Greeting() const override { return std::to_string(activations_); }

private:
    int activations_ = 0;
};

class WithoutInterface : public ServerObject {};

std::shared_ptr<ComPlusHost> hostWithBothClasses(const std::string& computer)
{
    auto host = std::make_shared<ComPlusHost>(computer);
    host->registerClass(ProgId_TalvoSession, [] { return std::make_unique<RemoteSession>(); });
    host->registerPooledClass(ProgId_TalvoData, [] { return std::make_unique<PooledData>(); }, PoolSettings{});
    return host;
}

std::string greetingOf(ObjectHandle& handle, bool complete)
{
    std::string text;
    handle.call([&](ServerObject& object) {
        text = dynamic_cast<IGreeter&>(object).Greeting();
        if (complete && ObjectContext::Current())
            ObjectContext::Current()->SetComplete();
    });
    return text;
}

class TalvoCreators : public ::testing::Test {
protected:
    TalvoCreators()
    {
        activator->addHost(hostWithBothClasses("SERVIDOR2"));
        CoTalvoSession::SetActivator(activator);
        CoTalvoData::SetHost(localHost);
    }
    ~TalvoCreators() override
    {
        CoTalvoSession::SetActivator(nullptr);
        CoTalvoData::SetHost(nullptr);
    }

    std::shared_ptr<LoopbackActivator> activator = std::make_shared<LoopbackActivator>();
    std::shared_ptr<ComPlusHost> localHost = hostWithBothClasses("LOCAL");
};

TEST_F(TalvoCreators, ASessionIsMadeOnTheNamedServer)
{
    auto handle = CoTalvoSession::CreateRemote("servidor2");
    QueryInterface<IGreeter>(*handle);
    EXPECT_TRUE(handle->isActive());
    EXPECT_EQ(greetingOf(*handle, false), "SERVIDOR2");
}

TEST_F(TalvoCreators, ARemoteSessionNeverFallsBackToThisHost)
{
    // This host serves the class too: a name that reaches no server must still fail.
    for (const char* server : {"", "DESCONOCIDO", "LOCAL"})
        EXPECT_THROW(CoTalvoSession::CreateRemote(server), ERemoteActivationError) << "server '" << server << "'";

    CoTalvoSession::SetActivator(nullptr);
    EXPECT_THROW(CoTalvoSession::CreateRemote("SERVIDOR2"), ERemoteActivationError);
}

TEST_F(TalvoCreators, DataObjectsComeFromThisHostsPool)
{
    auto first = CoTalvoData::Create();
    QueryInterface<IGreeter>(*first);
    EXPECT_EQ(greetingOf(*first, true), "1");
    EXPECT_FALSE(first->isActive());

    // The pool holds one object, which keeps its state between activations.
    auto second = CoTalvoData::Create();
    EXPECT_EQ(greetingOf(*second, true), "2");
    EXPECT_EQ(localHost->pool(ProgId_TalvoData)->liveCount(), 1u);
}

TEST_F(TalvoCreators, ADataObjectNeedsAHostServingTheClass)
{
    CoTalvoData::SetHost(std::make_shared<ComPlusHost>("VACIO"));
    EXPECT_THROW(CoTalvoData::Create(), EComPlusError);
    CoTalvoData::SetHost(nullptr);
    EXPECT_THROW(CoTalvoData::Create(), EComPlusError);
}

// Hosts of one process may stand for several computers: an object reaches its own computer's
// data object, whichever host was set last.
TEST_F(TalvoCreators, InsideACallTheDataObjectIsTheCallingComputers)
{
    auto other = hostWithBothClasses("OTRO");
    CoTalvoData::SetHost(other);
    EXPECT_EQ(CoTalvoData::Create()->computerName(), "OTRO");   // outside a call: the host set last

    struct Case { std::shared_ptr<ComPlusHost> host; const char* computer; };
    for (const Case& c : std::vector<Case>{{localHost, "LOCAL"}, {other, "OTRO"}}) {
        std::string reached;
        c.host->createHandle(ProgId_TalvoSession)->call([&](ServerObject&) {
            reached = CoTalvoData::Create()->computerName();
        });
        EXPECT_EQ(reached, c.computer);
    }
    // A computer with no host of its own gets the host set last.
    auto stranger = hostWithBothClasses("EXTRANO");
    std::string reached;
    stranger->createHandle(ProgId_TalvoSession)->call([&](ServerObject&) { reached = CoTalvoData::Create()->computerName(); });
    EXPECT_EQ(reached, "OTRO");
}

TEST_F(TalvoCreators, AnObjectWithoutTheInterfaceFailsTheQuery)
{
    localHost->registerClass(ProgId_TalvoData, [] { return std::make_unique<WithoutInterface>(); });
    auto handle = CoTalvoData::Create();
    EXPECT_THROW(QueryInterface<IGreeter>(*handle), EIntfCastError);
    // A failed call aborts the activation: nothing is left live on the handle.
    EXPECT_FALSE(handle->isActive());
}

} // namespace
} // namespace kv::objects
