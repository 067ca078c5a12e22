/*
 * Tests the host's lookup of classes by key, its per-class pools, the computer-name seam and the
 * loopback activator. WhereAmI sets the done bit and reports its context's computer name. Each
 * askWhere call therefore ends its activation, and for a pooled class the object goes back to its
 * pool, which idleCount then shows.
 */
#include "runtime/complus/ComPlusErrors.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/complus/ObjectPool.h"
#include "runtime/complus/RemoteActivator.h"
#include "runtime/core/Seams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

// An object that answers the computer it runs on.
class WhereAmI : public ServerObject {
public:
    // SetComplete only marks the context. The name is still read from the context of this call,
    // and deactivation follows once the call body returns.
    std::string where()
    {
        SetComplete();
        return ObjectContext::Current()->ComputerName();
    }
    // Answering true lets a pooled class keep the instance idle after its deactivation.
    bool CanBePooled() const override { return true; }
};

ObjectFactory whereAmI()
{
    return [] { return std::make_unique<WhereAmI>(); };
}

std::string askWhere(ObjectHandle& handle)
{
    std::string answer;
    // A dynamic_cast to a reference throws std::bad_cast if the handle holds some other class.
    handle.call([&](ServerObject& o) { answer = dynamic_cast<WhereAmI&>(o).where(); });
    return answer;
}

TEST(ComPlusHost, ClassesAreFoundByKeyIgnoringCase)
{
    ComPlusHost host("SERVIDOR1");
    host.registerClass("Vostrel.Sesion", whereAmI());
    // Size 1 with a 100 ms time-out: one object at most, so a second concurrent acquire would wait
    // 100 ms and then time out.
    host.registerPooledClass("Vostrel.Datos", whereAmI(), PoolSettings{1, std::chrono::milliseconds(100)});

    auto handle = host.createHandle("VOSTREL.SESION");
    EXPECT_EQ(askWhere(*handle), "SERVIDOR1");
    // A class registered without pool settings returns no pool.
    EXPECT_EQ(host.pool("vostrel.sesion"), nullptr);
    ASSERT_NE(host.pool("Vostrel.Datos"), nullptr);
    EXPECT_EQ(host.pool("Vostrel.Datos")->maxSize(), 1u);
    // The temporary handle dies at the end of this statement, but where() already completed, so
    // the object went back during the call.
    EXPECT_EQ(askWhere(*host.createHandle("vostrel.datos")), "SERVIDOR1");
    EXPECT_EQ(host.pool("Vostrel.Datos")->idleCount(), 1u);

    try {
        host.createHandle("Vostrel.Otro");
        FAIL() << "an unknown class must raise";
    } catch (const EComPlusError& e) {
        // The message names the key as it was asked and the host's computer name.
        EXPECT_EQ(e.Message(), "Class Vostrel.Otro is not registered on SERVIDOR1");
    }
}

// A library's class is reached by ProgID and by CLSID text, through one pool.
TEST(ComPlusHost, LibraryClassesShareOnePoolUnderProgIdAndClsid)
{
    ComPlusHost host("SERVIDOR1");
    ComPlusClass info;
    info.clsid = Guid::parse("{23F54358-1E4C-4419-8D30-A1AB48DEF62A}");
    info.progId = "Vostrel.Datos";
    info.factory = whereAmI();
    info.pool = PoolSettings{1, std::chrono::milliseconds(100)};
    host.registerClass(info);

    // The CLSID in lower case still reaches the class registered with upper-case text.
    EXPECT_EQ(askWhere(*host.createHandle("{23f54358-1e4c-4419-8d30-a1ab48def62a}")), "SERVIDOR1");
    EXPECT_EQ(askWhere(*host.createHandle("vostrel.datos")), "SERVIDOR1");
    ASSERT_NE(host.pool("Vostrel.Datos"), nullptr);
    // One pool pointer under both keys, and one idle object after two calls with maxSize 1, shows
    // the same instance served both names.
    EXPECT_EQ(host.pool("Vostrel.Datos"), host.pool("{23F54358-1E4C-4419-8D30-A1AB48DEF62A}"));
    EXPECT_EQ(host.pool("Vostrel.Datos")->idleCount(), 1u);

    info.factory = nullptr;
    // A class with no factory is refused at registration.
    EXPECT_THROW(host.registerClass(info), EComPlusError);
}

class FixedComputerName : public ComputerNameSource {
public:
    std::string computerName() const override { return "MAQUINA7"; }
};

TEST(ComPlusHost, DefaultComputerNameComesFromTheSeam)
{
    FixedComputerName name;
    // While the seam is in scope, a host built without a name takes it from this source.
    ScopedSeam<ComputerNameSource> seam(name);
    EXPECT_EQ(ComPlusHost().computerName(), "MAQUINA7");
}

// Each in-process host stands for its own computer; the activator reaches them by name and never
// answers for a server it does not know.
TEST(LoopbackActivator, ReachesHostsByNameAndNeverFallsBack)
{
    auto hostA = std::make_shared<ComPlusHost>("SRVA");
    auto hostB = std::make_shared<ComPlusHost>("SRVB");
    hostA->registerClass("Vostrel.Sesion", whereAmI());
    hostB->registerClass("Vostrel.Sesion", whereAmI());
    LoopbackActivator activator;
    activator.addHost(hostA);
    activator.addHost(hostB);

    EXPECT_EQ(askWhere(*activator.createHandle("SRVB", "Vostrel.Sesion")), "SRVB");
    // The server name is matched ignoring case.
    EXPECT_EQ(askWhere(*activator.createHandle("srva", "Vostrel.Sesion")), "SRVA");

    struct Case {
        std::string server;
        std::string message;
    };
    // "SRVA " keeps its trailing space because upper-casing does not trim, so it misses. The
    // message repeats the name as given, hence the two spaces.
    for (const auto& c : {Case{"", "Remote activation of Vostrel.Sesion: no server name"},
                          Case{"SRVC", "Remote activation of Vostrel.Sesion: server SRVC cannot be reached"},
                          Case{"SRVA ", "Remote activation of Vostrel.Sesion: server SRVA  cannot be reached"}}) {
        try {
            activator.createHandle(c.server, "Vostrel.Sesion");
            ADD_FAILURE() << "server '" << c.server << "' must raise";
        } catch (const ERemoteActivationError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A reachable server with an unregistered class raises from the host's own lookup.
    EXPECT_THROW(activator.createHandle("SRVA", "Vostrel.Otro"), EComPlusError);
}

} // namespace
} // namespace kv
