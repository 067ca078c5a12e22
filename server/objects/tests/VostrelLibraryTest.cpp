// The library's entry points, called in process and, as the server host calls them, on the shared
// library loaded at run time.

#include "server/objects/VostrelLibrary.h"

#include "runtime/com/ComClassRegistry.h"
#include "runtime/complus/ComPlusHost.h"
#include "runtime/registry/tests/ScopedEnv.h"
#include "server/objects/TTalvoData.h"
#include "server/objects/TTalvoSession.h"
#include "server/objects/Vostrel_TLB.h"
#include "server/objects/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace kv::objects {
namespace {

using testing::TempFolder;

// Member order matters. root_ is built first so that kovexRoot_ can read its path, and kovexRoot_
// is destroyed before root_. Each test gets its own folder.
class VostrelLibrary : public ::testing::Test {
protected:
    TempFolder root_;
    testfs::ScopedEnv kovexRoot_{"KOVEX_ROOT", root_.path().string()};
};

TEST_F(VostrelLibrary, ClassObjectsDescribeBothClasses)
{
    struct Case {
        Guid clsid;
        const char* progId;
        bool sockets;
        bool pooled;
    };
    // Only the session class takes sockets. Only the data class is pooled, with a maxSize of 1.
    for (const Case& c : {Case{CLASS_TalvoSession, ProgId_TalvoSession, true, false},
                          Case{CLASS_TalvoData, ProgId_TalvoData, false, true}}) {
        ComPlusClass info;
        // ASSERT because the fields below mean nothing when the lookup fails. The progId tag names
        // the failing case.
        ASSERT_EQ(DllGetClassObject(c.clsid, info), S_OK) << c.progId;
        EXPECT_EQ(info.progId, c.progId);
        EXPECT_EQ(info.sockets, c.sockets) << c.progId;
        // ASSERT so that info.pool is dereferenced only when it is present.
        ASSERT_EQ(info.pool.has_value(), c.pooled) << c.progId;
        if (c.pooled) {
            EXPECT_EQ(info.pool->maxSize, 1u);
        }
        ASSERT_TRUE(info.factory);
    }
    ComPlusClass none;
    // A known identifier that is not a class id is refused with CLASS_E_CLASSNOTAVAILABLE.
    EXPECT_EQ(DllGetClassObject(LIBID_Vostrel, none), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(VostrelLibrary, AHostMakesEachClassByProgIdAndClsid)
{
    ComPlusHost host("SRV1");
    for (const ComPlusClass& info : VostrelClasses())
        host.registerClass(info);

    // The ProgId is given in lower case and the data class by its clsid string, so the host has to
    // find a class either way.
    auto session = host.createHandle("vostrel.talvosession");
    session->call([](ServerObject& o) { EXPECT_NE(dynamic_cast<TTalvoSession*>(&o), nullptr); });
    auto data = host.createHandle(CLASS_TalvoData.toString());
    data->call([](ServerObject& o) { EXPECT_NE(dynamic_cast<TTalvoData*>(&o), nullptr); });
    // Only the pooled class gets a pool, which matches the pooled flags of the previous test.
    EXPECT_NE(host.pool(ProgId_TalvoData), nullptr);
    EXPECT_EQ(host.pool(ProgId_TalvoSession), nullptr);
}

TEST_F(VostrelLibrary, CanUnloadOnlyWhenNoObjectLives)
{
    // With no live object the answer is S_OK. While the factory's object exists it is S_FALSE, and
    // once the block destroys that object it is S_OK again.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    {
        auto object = VostrelClasses().front().factory();
        EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

// As the server host does it: load the shared library, register its classes, take a class object,
// unregister.
TEST_F(VostrelLibrary, TheSharedLibraryRegistersItsClassesUnderItsOwnPath)
{
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
    // dlerror's text. RTLD_LOCAL keeps the loaded copy's symbols from resolving later loads.
    void* library = dlopen(KV_VOSTREL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Plain = HResult (*)();
    using ClassObject = HResult (*)(const Guid&, ComPlusClass&);
    auto registerServer = reinterpret_cast<Plain>(dlsym(library, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<Plain>(dlsym(library, "DllUnregisterServer"));
    auto canUnload = reinterpret_cast<Plain>(dlsym(library, "DllCanUnloadNow"));
    auto classObject = reinterpret_cast<ClassObject>(dlsym(library, "DllGetClassObject"));
    ASSERT_TRUE(registerServer && unregisterServer && canUnload && classObject);

    ASSERT_EQ(registerServer(), S_OK);
    auto session = ComClassRegistry::readRegistration(CLASS_TalvoSession);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->progId, ProgId_TalvoSession);
    // The registered server path equals the path given to dlopen, so the library records where it
    // was loaded from.
    EXPECT_EQ(session->serverPath, KV_VOSTREL_LIBRARY);
    EXPECT_EQ(session->threadingModel, "Neutral");
    EXPECT_EQ(session->typeLib, LIBID_Vostrel);
    EXPECT_TRUE(session->sockets);
    auto data = ComClassRegistry::readRegistration(CLASS_TalvoData);
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->sockets);
    // The ProgId maps back to the data class's clsid.
    EXPECT_EQ(ComClassRegistry::registeredClsid("Vostrel.TalvoData"), CLASS_TalvoData);
    {
        ComPlusClass info;
        EXPECT_EQ(classObject(CLASS_TalvoData, info), S_OK);
        EXPECT_EQ(info.progId, ProgId_TalvoData);
    }
    // No object was made from the class object, so the loaded copy still reports that it can
    // unload.
    EXPECT_EQ(canUnload(), S_OK);

    ASSERT_EQ(unregisterServer(), S_OK);
    // Unregistering removes both the class entry and the ProgId mapping.
    EXPECT_FALSE(ComClassRegistry::readRegistration(CLASS_TalvoSession));
    EXPECT_FALSE(ComClassRegistry::registeredClsid("Vostrel.TalvoData"));
    dlclose(library);
}

} // namespace
} // namespace kv::objects
