/*
 * Checks the hive text format through parseHive, serializeHive and splitKeyPath alone, with no
 * files: how single value lines read, that a canonical hive rewrites byte for byte, where
 * unreadable lines of a damaged hive end up, how subkeys are ordered and matched, and which key
 * paths and names fall outside the limits. Each test parses against the machine root name, so
 * headers are expected to start with HKEY_LOCAL_MACHINE.
 */
#include "runtime/registry/HiveFile.h"
#include "runtime/registry/tests/HiveDump.h"

#include <gtest/gtest.h>

namespace kv::hive {
namespace {

constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

HiveDocument parse(std::string_view text)
{
    return parseHive(text, kRoot);
}

// One value line under one key: what it reads as, or that it cannot be read and is kept verbatim.
TEST(HiveText, ValueLines)
{
    // When kind is empty the line must give no value and sit unchanged as the key's only kept
    // line; otherwise every field is compared, so the defaults are what an unused field must hold
    // (an Integer has empty text and no bytes).
    struct Case {
        std::string line;
        std::optional<RegistryValueKind> kind;   // nothing: unreadable
        std::string text = {};
        std::uint32_t number = 0;
        std::vector<std::uint8_t> bytes = {};
    };
    using K = RegistryValueKind;
    // dword takes one to eight hex digits with either case of the prefix, so "7" is 7 and nine
    // digits are refused as beyond 32 bits; hex takes one or two digits per byte with blanks
    // around them, and refuses a trailing comma, three digits and the hex(2) form.
    const std::vector<Case> cases = {
        {R"("v"="text")", K::String, "text"},
        {R"("v"="a\\b\"c")", K::String, R"(a\b"c)"},
        {R"("v"="C:\Temp")", K::String, R"(C:\Temp)"},          // a lone backslash stands for itself
        {R"("v"="")", K::String, ""},
        {R"("v" = "spaced")", K::String, "spaced"},
        {R"("v"="Año ñ €")", K::String, "Año ñ €"},
        {R"("v"=expand:"%TEMP%\\x")", K::ExpandString, R"(%TEMP%\x)"},
        {R"("v"=dword:0000000a)", K::Integer, "", 10},
        {R"("v"=DWORD:FFFFFFFF)", K::Integer, "", 0xFFFFFFFFu},
        {R"("v"=dword:7)", K::Integer, "", 7},
        {R"("v"=hex:01,02,ff)", K::Binary, "", 0, {1, 2, 255}},
        {R"("v"=hex: 0a , B )", K::Binary, "", 0, {10, 11}},
        {R"("v"=hex:)", K::Binary, "", 0, {}},
        {R"("v"=dword:100000000)", std::nullopt},
        {R"("v"=dword:)", std::nullopt},
        {R"("v"=dword:12g4)", std::nullopt},
        {R"("v"=hex:1,2,)", std::nullopt},
        {R"("v"=hex:123)", std::nullopt},
        {R"("v"=hex(2):41,00)", std::nullopt},
        {R"("v"="unterminated)", std::nullopt},
        {R"("v"="a" trailing)", std::nullopt},
        {R"("v"="a\")", std::nullopt},
        {R"("v")", std::nullopt},
        {R"(v="x")", std::nullopt},
        {R"("v"=-)", std::nullopt},
    };
    for (const Case& c : cases) {
        // Wrapping the line under a header for K, with a final newline, makes it parse as a value
        // line of K rather than as preamble.
        HiveDocument doc = parse("[HKEY_LOCAL_MACHINE\\K]\n" + c.line + "\n");
        const Key* key = doc.find({"K"});
        ASSERT_NE(key, nullptr) << c.line;
        const Value* value = key->value("v");
        if (!c.kind) {
            EXPECT_EQ(value, nullptr) << c.line;
            EXPECT_EQ(key->keptLines, std::vector<std::string>{c.line});
            continue;
        }
        ASSERT_NE(value, nullptr) << c.line;
        EXPECT_EQ(value->kind, *c.kind) << c.line;
        EXPECT_EQ(value->text, c.text) << c.line;
        EXPECT_EQ(value->number, c.number) << c.line;
        EXPECT_EQ(value->bytes, c.bytes) << c.line;
    }
}

// The exact layout serializeHive writes: REGEDIT4 and a blank line, then each key as a header, its
// values and a blank line; keys with no values still get a header, and the default value is
// written as "@".
const std::string kCanonical =
    "REGEDIT4\n"
    "\n"
    "[HKEY_LOCAL_MACHINE]\n"
    "@=\"root default\"\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kovex]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kovex\\Talvo]\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kovex\\Talvo\\DEMO01/001]\n"
    "@=\"\"\n"
    "\"SystemDir\"=\"C:\\\\Kovex\\\\\"\n"
    "\"Path \\\"quoted\\\"\"=expand:\"%ProgramFiles%\\\\Kovex\"\n"
    "\"UniqueConnection\"=dword:00000001\n"
    "\"Key\"=hex:00,ff,10\n"
    "\n";

TEST(HiveText, CanonicalHiveRoundTripsByteForByte)
{
    HiveDocument doc = parse(kCanonical);
    // Every lookup is spelled in a different case from the file, showing that key and value names
    // match ignoring case.
    const Key* install = doc.find({"software", "KOVEX", "talvo", "demo01/001"});
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->value("systemdir")->text, "C:\\Kovex\\");
    EXPECT_EQ(install->value("path \"QUOTED\"")->text, "%ProgramFiles%\\Kovex");
    EXPECT_EQ(install->value("")->text, "");
    EXPECT_EQ(doc.root.value("")->text, "root default");
    // Equality here means the writer's escaping of backslash and quote and its blank lines
    // reproduce the input exactly.
    EXPECT_EQ(serializeHive(doc, kRoot), kCanonical);
}

// Whatever cannot be read stays where it was; what can be read is read; rewriting keeps both.
TEST(HiveText, DamagedHiveKeepsUnreadableLinesInPlace)
{
    const std::string damaged =
        "junk before everything\r\n"
        "\"orphan\"=\"no key yet\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A]\r\n"
        "\"x\"=\"1\"\r\n"
        "\"x\"=\"shadowed\"\r\n"            // the first line of a name wins
        "; a comment\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\\\B]\r\n"  // empty key name: unreadable header
        "\"y\"=\"under the bad header\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A\r\n"        // no "]"
        "[SOFTWARE\\NoRoot]\r\n"            // a header without the root name is read relative to it
        "\"z\"=dword:00000002\r\n"
        "[hkey_local_machine\\a]\r\n"       // a second block of the same key adds to it
        "\"w\"=\"2\"\r\n";
    HiveDocument doc = parse(damaged);
    const Key* a = doc.find({"A"});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value("x")->text, "1");
    EXPECT_EQ(a->value("w")->text, "2");
    EXPECT_EQ(a->value("y"), nullptr);
    EXPECT_EQ(doc.find({"SOFTWARE", "NoRoot"})->value("z")->number, 2u);
    EXPECT_EQ(doc.find({"A", "B"}), nullptr);

    // The rewrite turns CRLF into LF, moves lines seen before any readable header into the
    // preamble after REGEDIT4, drops the shadowed second "x", merges the second block's "w" into A
    // ahead of A's kept lines, keeps the lines after the bad headers under A, writes NoRoot under
    // the root name with a header for its parent SOFTWARE, and writes no header for the empty
    // root.
    const std::string expected =
        "REGEDIT4\n"
        "junk before everything\n"
        "\"orphan\"=\"no key yet\"\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\A]\n"
        "\"x\"=\"1\"\n"
        "\"w\"=\"2\"\n"
        "; a comment\n"
        "[HKEY_LOCAL_MACHINE\\A\\\\B]\n"
        "\"y\"=\"under the bad header\"\n"
        "[HKEY_LOCAL_MACHINE\\A\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\NoRoot]\n"
        "\"z\"=dword:00000002\n"
        "\n";
    std::string written = serializeHive(doc, kRoot);
    EXPECT_EQ(written, expected);
    // Reparsing the rewrite gives the same document, so rewriting it again changes nothing.
    EXPECT_EQ(dump(parse(written)), dump(doc));
}

TEST(HiveText, SubkeysAreSortedIgnoringCaseAndKeepTheirCase)
{
    // The last header names the same key as "Ñu" when case is folded, so it adds x under that key
    // instead of making a second one.
    HiveDocument doc = parse("[HKEY_LOCAL_MACHINE\\b]\n[HKEY_LOCAL_MACHINE\\C]\n[HKEY_LOCAL_MACHINE\\a]\n"
                             "[HKEY_LOCAL_MACHINE\\Ñu]\n[HKEY_LOCAL_MACHINE\\ñU\\x]\n");
    std::vector<std::string> names;
    for (const Key& key : doc.root.subkeys)
        names.push_back(key.name);
    // Order compares folded names, so "C" falls between "b" and nothing else moves; "Ñu" comes
    // last because its first byte is above every ASCII letter.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "C", "Ñu"}));
    EXPECT_NE(doc.find({"ñu", "X"}), nullptr);
}

TEST(HiveText, KeyPathsAreSplitOnBackslashOnly)
{
    using Names = std::vector<std::string>;
    struct Case { std::string path; std::optional<Names> names; };
    // An empty path and a lone "\" both mean the root; a leading or trailing separator is dropped;
    // CR and LF each become one blank; an empty name between separators or a name past the length
    // limit makes the whole path unreadable rather than being skipped.
    const std::vector<Case> cases = {
        {"", Names{}},
        {"\\", Names{}},
        {"\\SOFTWARE\\Kovex\\Talvo\\DEMO01/001", Names{"SOFTWARE", "Kovex", "Talvo", "DEMO01/001"}},
        {"SOFTWARE\\Kovex\\", Names{"SOFTWARE", "Kovex"}},
        {"a\r\nb", Names{"a  b"}},
        {std::string(255, 'k'), Names{std::string(255, 'k')}},
        {std::string(255, 'k') + "ñ", std::nullopt},   // 256 characters
        {"a\\\\b", std::nullopt},
        {"\\\\a", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitKeyPath(c.path), c.names) << c.path;

    // A path of exactly kMaxKeyDepth names, here with a trailing separator, splits; one more name
    // does not.
    std::string deep;
    for (std::size_t i = 0; i < kMaxKeyDepth; ++i)
        deep += "k\\";
    EXPECT_TRUE(splitKeyPath(deep).has_value());
    EXPECT_FALSE(splitKeyPath(deep + "k").has_value());
}

TEST(HiveText, NamesBeyondTheLimitsAreUnreadable)
{
    // The 256-character header comes before any readable header, so it and its value line both
    // land in the preamble; the value name one past kMaxValueNameLength makes that line a kept
    // line of K.
    const std::string longName(kMaxValueNameLength + 1, 'n');
    HiveDocument doc = parse("[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n\"a\"=\"1\"\n"
                             "[HKEY_LOCAL_MACHINE\\K]\n\"" + longName + "\"=\"1\"\n");
    EXPECT_TRUE(doc.root.subkeys.size() == 1 && doc.root.subkeys[0].name == "K");
    EXPECT_TRUE(doc.find({"K"})->values.empty());
    EXPECT_EQ(doc.preamble.size(), 2u);                 // the long header and its value line
    EXPECT_EQ(doc.find({"K"})->keptLines.size(), 1u);
}

} // namespace
} // namespace kv::hive
