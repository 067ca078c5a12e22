#include "platform/session/TManagerSession.h"

#include "platform/crypto/EncryptText.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/session/tests/FakeSessionObject.h"
#include "platform/session/tests/SessionTestSupport.h"
#include "runtime/ini/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;
using namespace kv::testing;

void expectFields(const TManagerSession& r, const AccessAnswer& a)
{
    EXPECT_EQ(r.HlNumber, a.HlNumber);
    EXPECT_EQ(r.UserName, a.UserName);
    EXPECT_EQ(r.CompanyName, a.CompanyName);
    EXPECT_EQ(r.TerminalName, a.TerminalName);
    EXPECT_EQ(r.CDTalvo, a.CDTalvo);
    EXPECT_EQ(r.StrConnection, a.StrConnection);
    EXPECT_EQ(r.StrConnectionShape, a.StrConnectionShape);
    EXPECT_EQ(r.CompanyId, a.CompanyId);
    EXPECT_EQ(r.UserID, a.UserID);
    EXPECT_EQ(r.CantRegBuscar, a.CantRegBuscar);
    EXPECT_EQ(r.CantRegMultidim, a.CantRegMultidim);
    EXPECT_EQ(r.TamReportes, a.TamReportes);
    EXPECT_EQ(r.IsAdmin, a.IsAdmin);
    EXPECT_EQ(r.IsDomainAdmin, a.IsDomainAdmin);
    EXPECT_EQ(r.DomainId, a.DomainId);
    EXPECT_EQ(r.CountryCode, a.CountryCode);
}

class ManagerSession : public ::testing::Test {
protected:
    ThrowAwayRoot root;
    FakeSessionClass sessions;
    int made = 0;
    SessionObjectSource source = [this] {
        ++made;
        return sessions.create();
    };
};

// An installation identifier (10 characters, "/" the 7th) is kept as HlNumber and nothing is
// asked; anything else is a descriptor and is looked up.
TEST_F(ManagerSession, InstallationIdentifiersAreKeptWithoutACall)
{
    struct Case {
        std::string text;
        bool identifier;
    };
    for (const Case& c : std::vector<Case>{{"000123/001", true},
                                           {"ABCDEF/XYZ", true},
                                           {"000123/0012", false},
                                           {"00123/0012", false},
                                           {"000123-001", false},
                                           {"", false}}) {
        const int before = made;
        TManagerSession record(source);
        EXPECT_EQ(TManagerSession::IsInstallationIdentifier(c.text), c.identifier) << c.text;
        EXPECT_TRUE(record.Resolve(c.text));
        EXPECT_EQ(made - before, c.identifier ? 0 : 1) << c.text;
        if (c.identifier) {
            EXPECT_EQ(record.HlNumber, c.text);
            EXPECT_EQ(record.ClientDescriptor, "");
        }
    }
}

// The first descriptor is looked up once, with the descriptor by value and every other argument
// by reference in the operation's order and types; the object is released after the call. Later
// descriptors never replace it, and only read the fields.
TEST_F(ManagerSession, APlainDescriptorIsFetchedOnceAndNeverReplaced)
{
    TManagerSession record(source);
    const std::string first = plainDescriptor('u');
    record.Resolve(first);

    ASSERT_EQ(sessions.calls().size(), 1u);
    const ReceivedCall call = sessions.calls()[0];
    EXPECT_EQ(call.id, 305);
    EXPECT_EQ(call.kind, DISPATCH_METHOD);
    EXPECT_EQ(call.argumentCount, 19u);
    EXPECT_EQ(call.descriptor, first);
    EXPECT_TRUE(call.descriptorByValue);
    constexpr VarTypeCode S = VT_BSTR | VT_BYREF, B = VT_BOOL | VT_BYREF, I = VT_I4 | VT_BYREF, V = VT_VARIANT | VT_BYREF;
    EXPECT_EQ(call.outputTypes, (std::vector<VarTypeCode>{S, S, S, S, B, S, S, I, I, V, I, I, I, B, B, I, S, V}));
    expectFields(record, sessions.answer);
    EXPECT_EQ(record.ClientDescriptor, first);
    EXPECT_FALSE(record.DescriptorDecoded);
    EXPECT_TRUE(record.Result.isEmpty());
    EXPECT_EQ(record.SessionObject, nullptr);
    EXPECT_EQ(sessions.alive(), 0);

    record.Resolve(plainDescriptor('x'));
    record.Resolve("999999/999");
    EXPECT_EQ(sessions.calls().size(), 1u);
    EXPECT_EQ(record.ClientDescriptor, first);
    EXPECT_EQ(record.HlNumber, "999999/999");
    EXPECT_EQ(record.UserName, sessions.answer.UserName);
}

// A tagged descriptor is deciphered with the key Services.Ini names (by default
// Keys/DescriptorTag.pem beside it), and the session object gets the plain one.
TEST_F(ManagerSession, ATaggedDescriptorIsDecipheredWithTheConfiguredKey)
{
    struct Case {
        const char* what;
        const char* setting;   // [Vostrel] DescriptorTagKeyFile, or none
        const char* keyFile;
    };
    for (const Case& c : {Case{"default", nullptr, "Keys/DescriptorTag.pem"},
                          Case{"configured", "Claves/etiqueta.pem", "Claves/etiqueta.pem"}}) {
        const fs::path common = root.common();
        fs::remove(common / "Services.Ini");
        if (c.setting) IniFile(common / "Services.Ini").writeString("Vostrel", "DescriptorTagKeyFile", c.setting);
        writeKeyPair(common / c.keyFile, common / "tag-public.pem");
        const std::string plain = plainDescriptor('t');

        TManagerSession record(source);
        record.Resolve(std::string(TaggedDescriptorTag) + EncryptText(plain, common / "tag-public.pem"));

        EXPECT_TRUE(record.DescriptorDecoded) << c.what;
        EXPECT_EQ(record.ClientDescriptor, plain) << c.what;
        ASSERT_FALSE(sessions.calls().empty()) << c.what;
        EXPECT_EQ(sessions.calls().back().descriptor, plain) << c.what;
    }
}

// A tagged descriptor that cannot be deciphered is a clear error, never a silent empty descriptor:
// the record stays as it was and nothing is asked.
TEST_F(ManagerSession, ATaggedDescriptorThatDoesNotDecipherRaises)
{
    const fs::path keys = root.root.path() / "keys";
    writeKeyPair(keys / "tag.pem", keys / "tag-public.pem");
    writeKeyPair(keys / "open.pem", keys / "open-public.pem");
    fs::permissions(keys / "open.pem", fs::perms::group_read, fs::perm_options::add);
    const std::string good = EncryptText(plainDescriptor('t'), keys / "tag-public.pem");
    // Blocks that each decipher, more of them than any descriptor needs: refused before deciphering.
    const std::string block = EncryptText("t", keys / "tag-public.pem");
    std::string manyBlocks = block;
    for (std::size_t i = 0; i < MaxTaggedDescriptorCipherBlocks; ++i) manyBlocks += "." + block;
    struct Case {
        const char* what;
        fs::path key;
        std::string text;
    };
    for (const Case& c : {Case{"missing key", keys / "absent.pem", good},
                          Case{"key open to its group", keys / "open.pem",
                               EncryptText(plainDescriptor('t'), keys / "open-public.pem")},
                          Case{"damaged text", keys / "tag.pem", good.substr(0, good.size() / 2)},
                          Case{"over-long text", keys / "tag.pem", std::string(5000, 'A')},
                          Case{"too many blocks", keys / "tag.pem", manyBlocks}}) {
        TManagerSession record(source, c.key);
        EXPECT_THROW(record.Resolve(std::string(TaggedDescriptorTag) + c.text), ECipherError) << c.what;
        EXPECT_FALSE(record.DescriptorDecoded) << c.what;
        EXPECT_EQ(record.ClientDescriptor, "") << c.what;
    }
    EXPECT_EQ(made, 0);
}

// Shaped picks the shaped connection string; the VResult comes back empty; the current
// connection string uses the kept descriptor.
TEST_F(ManagerSession, ShapedPicksTheShapedString)
{
    TManagerSession record(source);
    std::string text;
    Variant vresult = 5;
    record.GetConnectionString(plainDescriptor('u'), true, vresult, text);
    EXPECT_EQ(text, sessions.answer.StrConnectionShape);
    EXPECT_TRUE(vresult.isEmpty());
    record.GetConnectionString(plainDescriptor('u'), false, vresult, text);
    EXPECT_EQ(text, sessions.answer.StrConnection);
    record.GetCurrentConnectionString(true, text, vresult);
    EXPECT_EQ(text, sessions.answer.StrConnectionShape);
    EXPECT_EQ(sessions.calls().size(), 1u);
}

// An error result raises EInfoVResult carrying it, after the object was released; a successful
// result array passes.
TEST_F(ManagerSession, AnErrorResultRaisesEInfoVResult)
{
    sessions.answer.Value = vresultOf(0, "");
    TManagerSession passing(source);
    EXPECT_NO_THROW(passing.Resolve(plainDescriptor('u')));

    sessions.answer.Value = vresultOf(16, "La sesión no existe");
    TManagerSession record(source);
    try {
        record.Resolve(plainDescriptor('u'));
        ADD_FAILURE() << "nothing raised";
    } catch (const EInfoVResult& e) {
        EXPECT_EQ(e.Message(), "La sesión no existe");
        EXPECT_EQ(e.VResult(), sessions.answer.Value);
    }
    EXPECT_EQ(record.Result, sessions.answer.Value);
    EXPECT_EQ(record.SessionObject, nullptr);
    EXPECT_EQ(sessions.alive(), 0);
}

// Without a session object nothing is fetched and nothing raised: the connection strings are
// empty, and the owner reports that.
TEST_F(ManagerSession, WithoutASessionObjectTheConnectionStringIsEmpty)
{
    const std::vector<std::pair<const char*, SessionObjectSource>> sources{
        {"creation fails", []() -> std::shared_ptr<IDispatchObj> { throw Exception("Connection refused"); }},
        {"no object", []() -> std::shared_ptr<IDispatchObj> { return nullptr; }}};
    for (const auto& [what, failing] : sources) {
        TManagerSession record(failing);
        std::string text = "previo";
        Variant vresult;
        EXPECT_NO_THROW(record.GetConnectionString(plainDescriptor('u'), false, vresult, text)) << what;
        EXPECT_EQ(text, "") << what;
        EXPECT_EQ(record.UserName, "") << what;
        EXPECT_TRUE(record.Result.isEmpty()) << what;
        EXPECT_FALSE(record.EnsureSessionObject()) << what;
    }
}

// The default source makes the session class through this process's class registry when the
// class is registered there.
TEST_F(ManagerSession, TheProcessClassRegistryServesTheSessionClass)
{
    ComClassRegistry registry;
    ComClass session{SessionClassId, "Vostrel.TalvoSession", "TalvoSession Object", std::nullopt, "Neutral", true, {}};
    session.factory = [this] { return sessions.create(); };
    registry.add(session);

    TManagerSession record(DefaultSessionObjectSource(&registry));
    record.Resolve(plainDescriptor('u'));
    EXPECT_EQ(sessions.created(), 1);
    expectFields(record, sessions.answer);
}

} // namespace
} // namespace kv
