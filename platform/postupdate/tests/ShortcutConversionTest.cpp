/*
 * Tests the shortcut table's row limits and its case-insensitive lookup, then the conversion of
 * one folder's ".desktop" shortcuts. It also tests the once-per-version task, which reads the
 * table from the installation's system folder. Shortcuts are written and read with WriteShellLink
 * and ReadShellLink, whose record holds target, arguments, working folder and icon index in that
 * order.
 */
#include "platform/app/ShellLink.h"
#include "platform/postupdate/PostUpdate.h"
#include "platform/postupdate/tests/PostUpdateFixture.h"

namespace kv::postupdatetest {
namespace {

// Both rows are within the limits: old names of 17 and 16 characters, new names of 14 and 15
// characters ending ".exe", and the numbers 1812 and 1004, the lowest allowed.
const std::vector<ShortcutTarget> rows = {
    {"VentasAntiguo.exe", "ventas0812.exe", 1812},
    {"ComprasViejo.exe", "compras1004.exe", 1004},
};

TEST(ShortcutTable, RowsOutsideTheLimitsAreSkipped)
{
    // The file name carries the process id, so separate runs of the test program do not share the
    // file.
    const fs::path file = fs::temp_directory_path() / ("kv-targets-" + std::to_string(::getpid()) + ".tsv");
    writeText(file, "# viejo\tnuevo\tproceso\r\n"
                    "VentasAntiguo.exe\tventas0812.exe\t1812\r\n"
                    "Corto.exe\tventas0813.exe\t1813\n"                              // old name of 9
                    "StockAntiguo.exe\tstock.exe\t1814\n"                            // new name of 9
                    "StockAntiguo.exe\tstock00000815.bin\t1815\n"                    // no ".exe"
                    "StockAntiguo.exe\tstock0000000816.exe\t1816\n"                  // new name of 19
                    "StockAntiguo.exe\tstock0817.exe\t1003\n"                        // number below
                    "StockAntiguo.exe\tstock0818.exe\t2291\n"                        // number above
                    "StockAntiguo.exe\tstock0819.exe\t1812\n"                        // number repeated
                    "StockAntiguo.exe\tstock0820.exe\n"                              // two fields
                    "StockAntiguo.exe\tstock0821.exe\t18x\n"                         // no number
                    "\n"
                    "ComprasViejoConUnNombreDeCuarentaLetras.exe\tcompras1004.exe\t2290\n");
    // Only the first data row survives. Each other row breaks the limit its comment names, and the
    // blank line is skipped. The last old name has 43 characters, which is over 40, even though
    // its number 2290 is the highest allowed.
    const ShortcutTable table = ShortcutTable::Load(file);
    fs::remove(file);
    ASSERT_EQ(table.Rows().size(), 1u);
    EXPECT_EQ(table.Rows()[0].newName, "ventas0812.exe");
    // A table file that does not exist loads as an empty table.
    EXPECT_TRUE(ShortcutTable::Load(fs::temp_directory_path() / "kv-no-such-table.tsv").Rows().empty());

    std::string newName;
    int number = 0;
    const ShortcutTable two = ShortcutTable::FromRows(rows);
    // The lookup ignores case, so "comprasviejo.EXE" finds the ComprasViejo.exe row.
    EXPECT_TRUE(LookupShortcutTarget(two, "comprasviejo.EXE", newName, number));
    EXPECT_EQ(newName, "compras1004.exe");
    EXPECT_EQ(number, 1004);
    EXPECT_FALSE(LookupShortcutTarget(two, "otro.exe", newName, number));
}

using ShortcutConversion = PostUpdateFixture;

TEST_F(ShortcutConversion, OldTargetsAreRetargetedAndTheirFifthFieldNumbered)
{
    const fs::path links = machineRoot() / "conv-1";
    fs::create_directories(links);
    // Seven quoted fields whose fifth holds "812"; only that field changes.
    const std::string five = "\" \" \"A\" \"JUAN\" \"EMP1\" \"812\" \" \" \" \" ";
    // VENTASANTIGUO.EXE matches the table's VentasAntiguo.exe because case is ignored.
    WriteShellLink(links / "Ventas.desktop", {"/opt/kovex/VENTASANTIGUO.EXE", five, "/opt/kovex", 0});
    // The upper-case ".DESKTOP" is still handled as a shortcut, as its new target shows.
    WriteShellLink(links / "Compras.DESKTOP", {"/opt/kovex/ComprasViejo.exe", "\"a\" \"b\" \"c\"", "", 2});
    WriteShellLink(links / "Otro.desktop", {"/opt/kovex/otro.exe", five, "", 0});
    writeText(links / "nota.txt", "ComprasViejo.exe");
    const std::string untouched = readText(links / "Otro.desktop");

    // The folder is given with a trailing slash.
    EXPECT_TRUE(ConvertShortcuts(links.string() + "/", ShortcutTable::FromRows(rows)));

    const auto ventas = ReadShellLink(links / "Ventas.desktop");
    ASSERT_TRUE(ventas);
    EXPECT_EQ(ventas->target, "/opt/kovex/ventas0812.exe");
    EXPECT_EQ(ventas->arguments, "\" \" \"A\" \"JUAN\" \"EMP1\" \"1812\" \" \" \" \" ");
    EXPECT_EQ(ventas->workingFolder, "/opt/kovex");
    const auto compras = ReadShellLink(links / "Compras.DESKTOP");
    ASSERT_TRUE(compras);
    EXPECT_EQ(compras->target, "/opt/kovex/compras1004.exe");
    EXPECT_EQ(compras->arguments, "\"a\" \"b\" \"c\"") << "fewer than five fields stay as they were";
    EXPECT_EQ(compras->iconIndex, 2);
    // Otro.desktop's target is not in the table, so the file stays byte for byte; nota.txt is not
    // a shortcut at all.
    EXPECT_EQ(readText(links / "Otro.desktop"), untouched);
    EXPECT_EQ(readText(links / "nota.txt"), "ComprasViejo.exe");

    // A folder that does not exist makes ConvertShortcuts return false.
    EXPECT_FALSE(ConvertShortcuts((machineRoot() / "no-such-folder").string(), ShortcutTable::FromRows(rows)));
}

TEST_F(ShortcutConversion, OnceUsesTheInstallationsTableAndThenNeverAgain)
{
    // ConvertShortcutsOnce reads this table from DEMO01's system folder.
    writeText(systemFolder() / std::string(ShortcutTableFileName), "VentasAntiguo.exe\tventas0812.exe\t1812\n");
    const fs::path a = machineRoot() / "once-a";
    const fs::path b = machineRoot() / "once-b";
    fs::create_directories(a);
    fs::create_directories(b);
    WriteShellLink(a / "v.desktop", {"/p/VentasAntiguo.exe", "", "", 0});
    WriteShellLink(b / "v.desktop", {"/q/VentasAntiguo.exe", "", "", 0});

    // The missing middle folder fails, yet b is converted after it and the task is still marked.
    ConvertShortcutsOnce("DEMO01", "once-1", {a.string(), (machineRoot() / "missing").string(), b.string()});
    EXPECT_EQ(ReadShellLink(a / "v.desktop")->target, "/p/ventas0812.exe");
    EXPECT_EQ(ReadShellLink(b / "v.desktop")->target, "/q/ventas0812.exe") << "a failed folder does not stop the rest";
    EXPECT_TRUE(IsTaskMarked(1, "DEMO01", "once-1", TaskConvertShortcuts));

    WriteShellLink(a / "w.desktop", {"/p/VentasAntiguo.exe", "", "", 0});
    ConvertShortcutsOnce("DEMO01", "once-1", {a.string()});
    // The same version is already marked, so the new w.desktop keeps its old target.
    EXPECT_EQ(ReadShellLink(a / "w.desktop")->target, "/p/VentasAntiguo.exe");
}

} // namespace
} // namespace kv::postupdatetest
