// The order of the module groups and the names of desktop shortcuts.

#include "launcher/core/ModuleObject.h"
#include "launcher/ui/DesktopShortcutName.h"
#include "launcher/ui/ModuleOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::launcher {
namespace {

// Checks two things: how module group entries are built from a module list and then sorted by a
// user's saved order, and how the desktop shortcut path is built from the menu path, module,
// company and user. numbers reduces entries to their module numbers so they can be compared.
std::vector<std::int32_t> numbers(const std::vector<ModuleGroupEntry>& entries)
{
    std::vector<std::int32_t> result;
    for (const ModuleGroupEntry& entry : entries) result.push_back(entry.number);
    return result;
}

TEST(ModuleOrder, PlacedModulesComeFirstAndTheOthersKeepThePlatformsOrder)
{
    TModuleList list;
    // The list's insertion order, 10001, 10005, 6, 10002, 77, is the platform order that the
    // sorted cases fall back on.
    for (std::int32_t n : {10001, 10005, 6, 10002, 77})
        list.Add(std::to_string(n), std::make_unique<TModuleObject>("M" + std::to_string(n), "", n));
    const std::vector<ModuleGroupEntry> entries = ModuleGroupEntries(list, true);
    EXPECT_EQ(entries[2].caption, "M6");
    EXPECT_EQ(entries[2].imageIndex, 0);
    EXPECT_EQ(entries[4].imageIndex, -1);

    using Numbers = std::vector<std::int32_t>;
    struct Case { Numbers order; Numbers sorted; };
    // Numbers in the user's order come first and in that order, the rest keep the platform order,
    // and a number with no entry, such as 99, is ignored.
    for (const Case& c : std::vector<Case>{
             {{}, {10001, 10005, 6, 10002, 77}},
             {{10002, 6}, {10002, 6, 10001, 10005, 77}},
             {{99, 77, 10001}, {77, 10001, 10005, 6, 10002}},
             {{77, 10002, 6, 10005, 10001}, {77, 10002, 6, 10005, 10001}}}) {
        EXPECT_EQ(numbers(SortByUserOrder(entries, c.order)), c.sorted);
    }
}

TEST(DesktopShortcutName, NamesThePathModuleCompanyAndUserWithoutForbiddenCharacters)
{
    // Path parts are joined by " - ", and company and user lose their outer spaces.
    EXPECT_EQ(DesktopShortcutName("/tmp", {"Ventas", "Documentos", "Facturas"}, "Ventas", " Empresa 1 ", " ana "),
              std::filesystem::path("/tmp/Ventas - Documentos - Facturas en el módulo Ventas en Empresa 1 con el "
                                    "usuario ana.lnk"));
    // Slashes and the characters < > : " | & are dropped, while backslashes and dots stay.
    EXPECT_EQ(DesktopShortcutName("/tmp", {"A/B\\C", "<x>:\"y\"|&z"}, "M", "S.A./Sur", "CENTRAL\\ana"),
              std::filesystem::path("/tmp/AB\\C - xyz en el módulo M en S.A.Sur con el usuario CENTRAL\\ana.lnk"));
    // Parts made of ".." cannot move the shortcut out of the given folder.
    EXPECT_EQ(DesktopShortcutName("/tmp", {"..", ".."}, "M", "E", "U").parent_path(), std::filesystem::path("/tmp"));
}

TEST(DesktopShortcutName, ALongNameIsCutAtACharacterAndKeepsItsExtension)
{
    const std::filesystem::path name = DesktopShortcutName("/tmp", {std::string(300, 'n') + "ñ"}, "M", "E", "U");
    const std::string file = name.filename().string();
    // The 301-byte part makes the file name too long, so it is cut to 255 bytes with ".lnk" kept
    // at the end.
    EXPECT_EQ(file.size(), 255u);
    EXPECT_EQ(file.substr(file.size() - 4), ".lnk");
    // Byte 251 falls inside the "ñ": the cut goes back before it.
    const std::filesystem::path accented = DesktopShortcutName("/tmp", {std::string(250, 'a') + "ñ"}, "M", "E", "U");
    EXPECT_EQ(accented.filename().string(), std::string(250, 'a') + ".lnk");
}

} // namespace
} // namespace kv::launcher
