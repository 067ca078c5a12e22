// Help of a menu item: the module's context rule, then the file (and context) "menuhelp.lst"
// names for the item's process. Never raises.

#include "launcher/core/tests/menu/MenuTestSupport.h"

namespace kv::launcher::menutest {
namespace {

using ItemHelp = MenuAdapterTest;

TEST_F(ItemHelp, TheListNamesTheFileAndMayNameTheContext)
{
    WriteSystemFile("menuhelp.lst",
                    "[otros]\r\n812=otro\r\n[additional_files]\r\n812=ventas,17\r\n813=ventas\r\n814=stock.hlp, x\r\n"
                    "815=compras.v2,  23 \r\n");
    const std::string folder = systemDir.string() + "/";
    struct Case { std::int32_t process; std::int32_t context; std::string file; std::int32_t newContext; };
    for (const auto& c : std::vector<Case>{
             {10812, 5, folder + "ventas.chm", 17},
             {10813, 5, folder + "ventas.chm", 5},    // no comma: the row's context stays
             {10814, 5, folder + "stock.chm", 1},     // a context that is no number
             {10815, 5, folder + "compras.chm", 23},
             {10816, 5, "antes.chm", 5},              // not listed
             {812, 5, "antes.chm", 5},                // the key is the process less 10000
         }) {
        std::int32_t context = c.context;
        std::string file = "antes.chm";
        adapter->GetItemHelp(10001, c.process, context, file);
        EXPECT_EQ(file, c.file) << c.process;
        EXPECT_EQ(context, c.newContext) << c.process;
    }
}

TEST_F(ItemHelp, TheModuleRuleAppliesBeforeTheList)
{
    std::string file;
    std::int32_t context = 835;
    adapter->GetItemHelp(10011, 10900, context, file);
    EXPECT_EQ(context, 35);
    context = 830;
    adapter->GetItemHelp(10011, 10900, context, file);
    EXPECT_EQ(context, 830);
    EXPECT_EQ(file, "");   // no list: no file
}

// A system-information service that fails: the folder cannot be known.
class FailingSysInfo : public FolderSysInfo {
public:
    FailingSysInfo() : FolderSysInfo("") {}
    std::string CachedGetClient(const std::string&, int) override { return "SysInfoException=Servicio detenido"; }
};

TEST_F(ItemHelp, AFailureKeepsTheFileAsItWas)
{
    FailingSysInfo failing;
    sysinfo::ScopedSysInfoSource scope(failing);
    std::string file = "antes.chm";
    std::int32_t context = 812;
    EXPECT_NO_THROW(adapter->GetItemHelp(10001, 10812, context, file));
    EXPECT_EQ(file, "antes.chm");
}

} // namespace
} // namespace kv::launcher::menutest
