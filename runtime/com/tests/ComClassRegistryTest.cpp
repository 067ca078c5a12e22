/*
 * Tests ComClassRegistry: adding classes with their factories, making objects by CLSID, by ProgID
 * or by braced CLSID text, refusing unknown or malformed text and duplicate or incomplete classes,
 * and writing, reading back and removing the registration keys in the classes hive. Each fixture
 * points KOVEX_ROOT at a fresh temporary folder before the registry is built, so every registry
 * write lands in that folder's hives and nothing carries over between tests. The objects are Named
 * dispatch objects whose Name property returns the ProgID they were made for, which lets a test
 * tell which class's factory ran.
 */
#include "runtime/com/ComClassRegistry.h"

#include "runtime/com/DispatchTable.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/Registry.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using testfs::ScopedEnv;
using testfs::TempFolder;

// An object that says which class made it.
class Named : public DispatchObject {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}

protected:
    const DispatchTable& dispatchTable() const noexcept override
    {
        // Built once and shared by every Named object; dispatch id 1, "Name", is a getter
        // returning name_.
        static const DispatchTableOf<Named> table =
            DispatchTableOf<Named>().getter(1, "Name", [](const Named& n) { return n.name_; });
        return table;
    }

private:
    std::string name_;
};

const Guid kSession = Guid::parse("{6C7C52C4-623D-11D3-8D8C-00002161471E}");
const Guid kData = Guid::parse("{23F54358-1E4C-4419-8D30-A1AB48DEF62A}");
const Guid kLibrary = Guid::parse("{DD81657A-5715-11D3-8D78-00002161471E}");
// Never added to the fixture's registry, so it stands for a class nothing serves.
const Guid kUnknown = Guid::parse("{00000000-0000-0000-0000-000000000001}");

ComClass namedClass(const Guid& clsid, std::string progId)
{
    // The description becomes the ProgID plus " Object", which is the default value the
    // registration test reads back under the CLSID key; the threading model is "Neutral", sockets
    // is true and the factory is set just below.
    ComClass info{clsid, progId, progId + " Object", kLibrary, "Neutral", true, {}};
    // The lambda captures progId by value, so every object this class makes reports its own
    // ProgID.
    info.factory = [progId] { return std::make_shared<Named>(progId); };
    return info;
}

// Reads the Name property by name; invokeByName throws rather than returning an empty value when
// the call fails.
std::string nameOf(IDispatchObj& object) { return invokeByName(object, "Name", DISPATCH_PROPERTYGET).toString(); }

std::optional<std::string> classesValue(const std::string& path, std::string_view name)
{
    auto key = RegistryKey::open(Hive::ClassesRoot, path, RegistryKey::Mode::Read);
    // Yields nullopt both when the key cannot be opened and when readString finds no value of that
    // name.
    return key ? key->readString(name) : std::nullopt;
}

// Every test gets its own hives under a fresh KOVEX_ROOT.
class ComClasses : public ::testing::Test {
protected:
    TempFolder root;
    // Members are built in declaration order and destroyed in reverse, so KOVEX_ROOT is already
    // set when registry is constructed and is restored only after registry is gone.
    ScopedEnv kovexRoot{"KOVEX_ROOT", root.path().string()};
    ComClassRegistry registry;

    void SetUp() override
    {
        registry.add(namedClass(kSession, "Shop.Session"));
        registry.add(namedClass(kData, "Shop.Data"));
    }
};

TEST_F(ComClasses, ObjectsAreMadeByClsidOrProgIdIgnoringItsCase)
{
    EXPECT_EQ(nameOf(*registry.create(kSession)), "Shop.Session");
    EXPECT_EQ(nameOf(*registry.create("shop.DATA")), "Shop.Data");
    // Lower-case braced CLSID text is also accepted and reaches the same class as "Shop.Data".
    EXPECT_EQ(nameOf(*registry.create("{23f54358-1e4c-4419-8d30-a1ab48def62a}")), "Shop.Data");
    ASSERT_NE(registry.findByProgId("SHOP.SESSION"), nullptr);
    EXPECT_EQ(registry.findByProgId("SHOP.SESSION")->clsid, kSession);
    EXPECT_EQ(registry.find(kData)->progId, "Shop.Data");
    EXPECT_EQ(registry.clsidFromText("Shop.Session"), kSession);

    ComFactory factory;
    // On success classObject fills factory, and calling it makes a new object of that class.
    ASSERT_EQ(registry.classObject(kData, factory), S_OK);
    EXPECT_EQ(nameOf(*factory()), "Shop.Data");
}

TEST_F(ComClasses, UnknownClassesAndBadTextsAreClearErrors)
{
    const std::string kLong(100, 'x');
    struct Case { std::string_view text; HResult code; std::string_view says; };
    // Each case gives the text to create, the expected error code and a piece the message must
    // contain.
    for (auto c : std::vector<Case>{
             {"{00000000-0000-0000-0000-000000000001}", REGDB_E_CLASSNOTREG, "Class not registered"},
             {"Shop.Nothing", CO_E_CLASSSTRING, "no class is registered as \"Shop.Nothing\""},
             {"", CO_E_CLASSSTRING, "Invalid class string"},
             {"{6C7C52C4-623D-11D3-8D8C}", CO_E_CLASSSTRING, "is not a GUID"},
             // A caller's text never adds a line to the log that shows the error, nor floods it.
             {"Shop.X\r\nFake line", CO_E_CLASSSTRING, "\"Shop.X  Fake line\""},
             {std::string_view(kLong), CO_E_CLASSSTRING, "registered as the given text"},
         }) {
        // In the "\r\n" case the message must show each control character as a space, and for the
        // 100-character text it must use the generic phrase instead of quoting the text.
        try {
            registry.create(c.text);
            // Reached only when create returned instead of throwing.
            ADD_FAILURE() << "made " << c.text;
        } catch (const EOleSysError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.text;
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(registry.find(kUnknown), nullptr);
    EXPECT_EQ(registry.findByProgId("Shop"), nullptr);
    ComFactory factory;
    // An unknown CLSID gives CLASS_E_CLASSNOTAVAILABLE and leaves the factory empty instead of
    // throwing.
    EXPECT_EQ(registry.classObject(kUnknown, factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);
}

TEST_F(ComClasses, AClassIsAddedOnce)
{
    // The four refusals are a CLSID already added, a ProgID already added under a different case,
    // a ProgID holding a backslash, and a class without a factory.
    EXPECT_THROW(registry.add(namedClass(kSession, "Shop.Other")), std::logic_error);
    EXPECT_THROW(registry.add(namedClass(kUnknown, "SHOP.session")), std::logic_error);
    EXPECT_THROW(registry.add(namedClass(kUnknown, "Shop\\Bad")), std::logic_error);
    ComClass noFactory = namedClass(kUnknown, "Shop.Bare");
    noFactory.factory = nullptr;
    EXPECT_THROW(registry.add(noFactory), std::logic_error);
}

TEST_F(ComClasses, RegisteringWritesTheClassKeysIntoTheClassesHive)
{
    // The path is only written as the InprocServer32 default value; no file needs to exist there.
    registry.registerAll("/opt/kovex/lib/libshop.so");
    const std::string base = "CLSID\\{6C7C52C4-623D-11D3-8D8C-00002161471E}";
    EXPECT_EQ(classesValue(base, ""), "Shop.Session Object");
    // A true sockets flag is stored as the string "1".
    EXPECT_EQ(classesValue(base, "Sockets"), "1");
    EXPECT_EQ(classesValue(base + "\\InprocServer32", ""), "/opt/kovex/lib/libshop.so");
    EXPECT_EQ(classesValue(base + "\\InprocServer32", "ThreadingModel"), "Neutral");
    EXPECT_EQ(classesValue(base + "\\ProgID", ""), "Shop.Session");
    EXPECT_EQ(classesValue(base + "\\TypeLib", ""), "{DD81657A-5715-11D3-8D78-00002161471E}");
    EXPECT_EQ(classesValue("Shop.Session\\CLSID", ""), "{6C7C52C4-623D-11D3-8D8C-00002161471E}");
    EXPECT_EQ(classesValue("Shop.Data\\CLSID", ""), "{23F54358-1E4C-4419-8D30-A1AB48DEF62A}");

    // Read back as the host reads it.
    EXPECT_EQ(ComClassRegistry::registeredClsid("SHOP.DATA"), kData);
    auto entry = ComClassRegistry::readRegistration(kSession);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->progId, "Shop.Session");
    EXPECT_EQ(entry->serverPath, "/opt/kovex/lib/libshop.so");
    EXPECT_EQ(entry->threadingModel, "Neutral");
    EXPECT_EQ(entry->typeLib, kLibrary);
    EXPECT_TRUE(entry->sockets);
    // An unregistered CLSID reads back as empty, and so does a ProgID without a key.
    EXPECT_FALSE(ComClassRegistry::readRegistration(kUnknown));
    EXPECT_FALSE(ComClassRegistry::registeredClsid("Shop.Nothing"));
}

TEST_F(ComClasses, UnregisteringRemovesTheKeysButNotAProgIdTakenSince)
{
    registry.registerAll("/lib/libshop.so");
    // A key that belongs to no class of this registry, kept to show that unregisterAll leaves it
    // alone.
    RegistryKey::open(Hive::ClassesRoot, "Other.Key", RegistryKey::Mode::Create)->writeString("", "kept");
    // Another library took "Shop.Data" after this one registered it.
    ComClassRegistry::writeRegistration(namedClass(kUnknown, "Shop.Data"), "/lib/libother.so");

    // Both CLSID keys go, and so does the "Shop.Session" ProgID key; "Shop.Data" now points at
    // kUnknown, so that ProgID key stays, together with kUnknown's own CLSID registration.
    registry.unregisterAll();
    EXPECT_FALSE(RegistryKey::keyExists(Hive::ClassesRoot, "CLSID\\" + kSession.toString()));
    EXPECT_FALSE(RegistryKey::keyExists(Hive::ClassesRoot, "CLSID\\" + kData.toString()));
    EXPECT_FALSE(RegistryKey::keyExists(Hive::ClassesRoot, "Shop.Session"));
    EXPECT_EQ(ComClassRegistry::registeredClsid("Shop.Data"), kUnknown);
    EXPECT_TRUE(ComClassRegistry::readRegistration(kUnknown));
    EXPECT_EQ(classesValue("Other.Key", ""), "kept");
    // The classes are still served in this process; only the registration is gone.
    EXPECT_NE(registry.find(kSession), nullptr);
}

TEST_F(ComClasses, RegisteringAgainReplacesChangedSettings)
{
    registry.registerAll("/lib/old.so");
    ComClass info = namedClass(kSession, "Shop.Session");
    info.sockets = false;
    info.typeLib.reset();
    // Writing the same CLSID again with sockets off and no type library; the read-back shows that
    // the old values are replaced rather than merged.
    ComClassRegistry::writeRegistration(info, "/lib/new.so");
    auto entry = ComClassRegistry::readRegistration(kSession);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->sockets);
    EXPECT_FALSE(entry->typeLib);
    EXPECT_EQ(entry->serverPath, "/lib/new.so");
}

} // namespace
} // namespace kv
