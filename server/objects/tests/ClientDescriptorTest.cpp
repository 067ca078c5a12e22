#include "server/objects/ClientDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::objects {
namespace {

// Each part is padded with blanks or cut to its width; a cut that would split a UTF-8 character
// pads instead, so the parts keep their offsets and stay valid text.
TEST(ClientDescriptor, PartsArePaddedAndCut)
{
    struct Case { std::string value; std::size_t width; std::string part; };
    const std::vector<Case> cases{
        {"", 10, "          "},
        {"HL1", 10, "HL1       "},
        {"HL00012345", 10, "HL00012345"},
        {"HL000123456789", 10, "HL00012345"},
        {"ABCDEFGHÉ", 10, "ABCDEFGHÉ"},
        {"ABCDEFGHIÉ", 10, "ABCDEFGHI "},
    };
    for (const Case& c : cases) EXPECT_EQ(DescriptorPart(c.value, c.width), c.part) << c.value;
}

TEST(ClientDescriptor, MadeFromInstallationServerAndSessionParts)
{
    const std::string descriptor =
        MakeClientDescriptor("HL000123456789", "srv01", "(abcdefghij}ABCDEFGH", "0123456789(){}[]<>=?");
    EXPECT_EQ(descriptor, "HL00012345srv01               (abcdefghij}ABCDEFGH0123456789(){}[]<>=?");
    ASSERT_EQ(descriptor.size(), PlainDescriptorLength);
    const DescriptorParts parts = SplitClientDescriptor(descriptor);
    EXPECT_EQ(parts.installation, "HL00012345");
    EXPECT_EQ(parts.server, "srv01               ");
    EXPECT_EQ(parts.userDescriptor, "(abcdefghij}ABCDEFGH");
    EXPECT_EQ(parts.companyDescriptor, "0123456789(){}[]<>=?");
}

// A short descriptor gives short or empty parts; nothing reads past its end.
TEST(ClientDescriptor, ShortDescriptorsGiveShortParts)
{
    struct Case { std::string descriptor; std::string server; std::string user; std::string company; };
    const std::string full = MakeClientDescriptor("HL1", "SRV01", "UUUUUUUUUUUUUUUUUUUU", "CCCCCCCCCCCCCCCCCCCC");
    const std::vector<Case> cases{
        {"", "", "", ""},
        {"HL1", "", "", ""},
        {full.substr(0, 15), "SRV01", "", ""},
        {full.substr(0, 45), "SRV01               ", "UUUUUUUUUUUUUUU", ""},
        {full.substr(0, 69), "SRV01               ", "UUUUUUUUUUUUUUUUUUUU", "CCCCCCCCCCCCCCCCCCC"},
    };
    for (const Case& c : cases) {
        const DescriptorParts parts = SplitClientDescriptor(c.descriptor);
        EXPECT_EQ(parts.installation, c.descriptor.substr(0, 10));
        EXPECT_EQ(parts.server, c.server) << c.descriptor;
        EXPECT_EQ(parts.userDescriptor, c.user) << c.descriptor;
        EXPECT_EQ(parts.companyDescriptor, c.company) << c.descriptor;
    }
}

// The server part, trimmed and upper-cased a to z only, must be this computer's name.
TEST(ClientDescriptor, OwnershipComparesTheServerPartIgnoringAsciiCase)
{
    struct Case { std::string server; std::string computer; bool own; };
    const std::vector<Case> cases{
        {"SRV01", "SRV01", true},
        {"srv01", "SRV01", true},
        {"  srv01", "SRV01", true},
        {"SRV02", "SRV01", false},
        {"SRV0", "SRV01", false},
        {"josé", "JOSÉ", false},   // only a to z change case
        {"JOSé", "josé", true},
        {"", "SRV01", false},
        {"", "", false},           // a server without a name owns nothing
    };
    for (const Case& c : cases) {
        const std::string descriptor = "HL00000001" + DescriptorPart(c.server, 20) + std::string(40, 'x');
        EXPECT_EQ(IsOwnDescriptor(descriptor, c.computer), c.own) << "'" << c.server << "' on " << c.computer;
    }
    EXPECT_TRUE(IsOwnDescriptor("HL00000001srv01", "SRV01")) << "short, without session parts";
    EXPECT_FALSE(IsOwnDescriptor("HL0000000", "SRV01"));
}

} // namespace
} // namespace kv::objects
