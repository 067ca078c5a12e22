#include "server/objects/DescriptorReader.h"

#include "platform/crypto/EncryptText.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/tests/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace kv::objects {
namespace {

namespace fs = std::filesystem;

const std::string User = "(abcdefghij}ABCDEFGH";
const std::string Company = "0123456789(){}[]<>=?";

// One deployment for all tests: a Services.Ini naming two key pairs by relative paths.
class Deployment {
public:
    Deployment()
    {
        fs::create_directories(folder_.path() / "Keys");
        testing::writeKeyPair(folder_.path() / "Keys", "tag");
        testing::writeKeyPair(folder_.path() / "Keys", "long");
        std::ofstream(ini()) << "[Vostrel]\r\nDescriptorTagKeyFile=Keys/tag-private.pem\r\n"
                                "DescriptorLongKeyFile=Keys/long-private.pem\r\n";
    }
    fs::path ini() const { return folder_.path() / "Services.Ini"; }
    fs::path key(const std::string& name) const { return folder_.path() / "Keys" / name; }

private:
    testing::TempFolder folder_;
};

const Deployment& deployment()
{
    static const Deployment d;
    return d;
}

std::string tagged(const std::string& descriptor)
{
    return std::string(DescriptorTag) + EncryptText(descriptor, deployment().key("tag-public.pem"));
}

std::string longForm(const std::string& firstThirty, const std::string& sessionParts)
{
    return firstThirty + EncryptText(sessionParts, deployment().key("long-public.pem"));
}

class DescriptorReaderTest : public ::testing::Test {
protected:
    testing::FixedComputerName name_{"SRV01"};
    ScopedSeam<ComputerNameSource> seam_{name_};
    DescriptorReader reader_{LoadObjectSettings(deployment().ini())};
};

// Every form a session method can receive, and what it reads from each.
TEST_F(DescriptorReaderTest, ReadsEachForm)
{
    const std::string own = MakeClientDescriptor("HL00000001", "srv01", User, Company);
    const std::string other = MakeClientDescriptor("HL00000001", "SRV02", User, Company);
    struct Case {
        std::string what;
        std::string received;
        std::string descriptor;
        bool tagged, own, longForm;
        std::string user, company;
    };
    const std::vector<Case> cases{
        {"70 plain, lower-case padded own name", own, own, false, true, false, User, Company},
        {"foreign", other, other, false, false, false, "", ""},
        {"blank server part", MakeClientDescriptor("HL1", "", User, Company),
         MakeClientDescriptor("HL1", "", User, Company), false, false, false, "", ""},
        {"tagged", tagged(own), own, true, true, false, User, Company},
        {"tagged foreign", tagged(other), other, true, false, false, "", ""},
        {"long, rebuilt with the session's installation and this computer",
         longForm("XXXXXXXXXXsrv01               ", User + Company),
         MakeClientDescriptor("HL00000009", "SRV01", User, Company), false, true, true, User, Company},
        {"tagged long", tagged(longForm("XXXXXXXXXXSRV01               ", User + Company)),
         MakeClientDescriptor("HL00000009", "SRV01", User, Company), true, true, true, User, Company},
        {"long foreign, not deciphered", "HL00000001SRV02" + std::string(300, '!'),
         "HL00000001SRV02" + std::string(300, '!'), false, false, false, "", ""},
        {"short own", own.substr(0, 45), own.substr(0, 45), false, true, false, User.substr(0, 15), ""},
        {"empty", "", "", false, false, false, "", ""},
    };
    for (const Case& c : cases) {
        const ReceivedDescriptor read = reader_.read(c.received, "HL00000009");
        EXPECT_EQ(read.descriptor, c.descriptor) << c.what;
        EXPECT_EQ(read.tagged, c.tagged) << c.what;
        EXPECT_EQ(read.own, c.own) << c.what;
        EXPECT_EQ(read.longForm, c.longForm) << c.what;
        EXPECT_EQ(read.userDescriptor, c.user) << c.what;
        EXPECT_EQ(read.companyDescriptor, c.company) << c.what;
    }
}

// 70 bytes are plain; from 71 on, bytes 31 to the end must decipher, or the read fails.
TEST_F(DescriptorReaderTest, SeventyOneBytesAreDecipheredFromByteThirtyOne)
{
    const std::string own = MakeClientDescriptor("HL00000001", "SRV01", User, Company);
    EXPECT_FALSE(reader_.read(own, "HL1").longForm);
    EXPECT_THROW(reader_.read(own + "x", "HL1"), ECipherError);
    EXPECT_THROW(reader_.read(std::string(DescriptorTag) + "not a cipher text", "HL1"), ECipherError);
}

// Each form has its own key: a cipher text made for the other one does not decipher.
TEST_F(DescriptorReaderTest, EachFormNeedsItsOwnKey)
{
    const std::string own = MakeClientDescriptor("HL00000001", "SRV01", User, Company);
    const std::string underLongKey = EncryptText(own, deployment().key("long-public.pem"));
    EXPECT_THROW(reader_.read(std::string(DescriptorTag) + underLongKey, "HL1"), ECipherError);
    const std::string underTagKey = EncryptText(User + Company, deployment().key("tag-public.pem"));
    EXPECT_THROW(reader_.read(own.substr(0, 30) + underTagKey, "HL1"), ECipherError);
}

// A missing key, one open to others and an over-long descriptor are clear errors.
TEST_F(DescriptorReaderTest, RefusesMissingOrOpenKeysAndOverlongDescriptors)
{
    ObjectSettings missing = LoadObjectSettings(deployment().ini());
    missing.descriptorTagKeyFile = deployment().key("absent.pem");
    const std::string own = MakeClientDescriptor("HL00000001", "SRV01", User, Company);
    try {
        DescriptorReader(missing).read(tagged(own), "HL1");
        ADD_FAILURE() << "a missing key must fail";
    } catch (const ECipherError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.pem"), std::string::npos) << e.what();
    }
    EXPECT_EQ(DescriptorReader(missing).read(own, "HL1").userDescriptor, User) << "plain needs no key";

    const fs::path longKey = deployment().key("long-private.pem");
    fs::permissions(longKey, fs::perms::group_read, fs::perm_options::add);
    EXPECT_THROW(reader_.read(longForm(own.substr(0, 30), User + Company), "HL1"), ECipherError);
    fs::permissions(longKey, fs::perms::group_read, fs::perm_options::remove);

    EXPECT_THROW(reader_.read(std::string(DescriptorTag) + std::string(MaxReceivedDescriptorLength, 'A'), "HL1"),
                 ECipherError);
}

// Each block costs a private-key operation: a cipher text of more blocks than its form can need is
// refused before any is deciphered, even when every block would decipher. A tagged long-form
// descriptor (the tag around 30 bytes and a long-form block) is within the bound.
TEST_F(DescriptorReaderTest, CipherTextsOfMoreBlocksThanTheirFormNeedsAreRefused)
{
    const auto repeated = [](const std::string& block, std::size_t times) {
        std::string text = block;
        for (std::size_t i = 1; i < times; ++i) text += "." + block;
        return text;
    };
    const std::string own = MakeClientDescriptor("HL00000001", "SRV01", User, Company);
    const std::string longBlock = EncryptText(User + Company, deployment().key("long-public.pem"));
    const std::string tagBlock = EncryptText("x", deployment().key("tag-public.pem"));

    const ReceivedDescriptor taggedLong = reader_.read(tagged(longForm(own.substr(0, 30), User + Company)), "HL00000001");
    EXPECT_TRUE(taggedLong.tagged && taggedLong.longForm);
    EXPECT_EQ(taggedLong.userDescriptor, User);

    for (const std::string& received : {std::string(DescriptorTag) + repeated(tagBlock, MaxTaggedCipherBlocks + 1),
                                        own.substr(0, 30) + repeated(longBlock, MaxLongFormCipherBlocks + 1)}) {
        try {
            reader_.read(received, "HL00000001");
            ADD_FAILURE() << "accepted " << CipherBlockCount(received) << " blocks";
        } catch (const ECipherError& e) {
            EXPECT_NE(std::string(e.what()).find("bloques"), std::string::npos) << e.what();
        }
    }
}

// The name a server compares with comes from Services.Ini when set there, else from the system;
// a system that cannot tell gives an empty name, and then no descriptor is this server's.
TEST(ObjectSettings, ComputerNameFromSettingsElseTheSystem)
{
    testing::TempFolder folder;
    std::ofstream(folder.path() / "Services.Ini") << "[Vostrel]\r\nComputerName= NODO-B \r\n";
    testing::FixedComputerName system{"SRV01"};
    ScopedSeam<ComputerNameSource> seam{system};
    EXPECT_EQ(ComputerName(LoadObjectSettings(folder.path() / "Services.Ini")), "NODO-B");
    EXPECT_EQ(ComputerName(LoadObjectSettings(folder.path() / "absent.ini")), "SRV01");

    testing::FixedComputerName failing{"", true};
    ScopedSeam<ComputerNameSource> failingSeam{failing};
    const ObjectSettings defaults = LoadObjectSettings(folder.path() / "absent.ini");
    EXPECT_EQ(ComputerName(defaults), "");
    EXPECT_FALSE(DescriptorReader(defaults).read(MakeClientDescriptor("HL1", "", User, Company), "HL1").own);
    EXPECT_EQ(defaults.descriptorTagKeyFile, folder.path() / "Keys/DescriptorTag.pem");
    EXPECT_EQ(defaults.descriptorLongKeyFile, folder.path() / "Keys/DescriptorLong.pem");
}

// A configured name goes whole into the 20-byte server part of the descriptors this server makes.
// A longer one is refused when read, naming the file: cut, it would not be this server's name, and
// every call of its sessions would be sent away. A descriptor made under a 20-byte name is its own.
TEST(ObjectSettings, AComputerNameLongerThanTheDescriptorsServerPartIsRefused)
{
    testing::TempFolder folder;
    const fs::path ini = folder.path() / "Services.Ini";
    for (const std::size_t length : {20u, 21u, 49u}) {
        const std::string name(length, 'N');
        std::ofstream(ini, std::ios::trunc) << "[Vostrel]\r\nComputerName=" << name << "\r\n";
        if (length <= ServerPartWidth) {
            const ObjectSettings settings = LoadObjectSettings(ini);
            EXPECT_EQ(ComputerName(settings), name);
            EXPECT_TRUE(DescriptorReader(settings).read(MakeClientDescriptor("HL1", name, User, Company), "HL1").own);
            continue;
        }
        try {
            LoadObjectSettings(ini);
            ADD_FAILURE() << "accepted " << length << " bytes";
        } catch (const EObjectSettings& e) {
            EXPECT_EQ(std::string(e.what()), "Valor no válido en [Vostrel] ComputerName de " + ini.string() + ": \"" +
                                                 name + "\" (el nombre admite hasta 20 bytes)");
        }
    }
}

} // namespace
} // namespace kv::objects
