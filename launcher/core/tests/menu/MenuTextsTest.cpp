// The small rules of the menu: text cuts by characters, control characters, ampersands, process
// numbers, the modules that are never listed, help contexts, hidden items and module captions.

#include "launcher/core/MenuAdapterTalvo.h"
#include "platform/settings/TSectionStringList.h"

#include <gtest/gtest.h>

namespace kv::launcher {
namespace {

TEST(MenuTexts, CutsCountCharactersNotBytes)
{
    struct Case { std::string text; std::size_t length; std::string cut; };
    for (const auto& c : std::vector<Case>{
             {"Ventas", 3, "Ven"},
             {"Ventas", 80, "Ventas"},
             {"Año", 2, "Añ"},                         // ñ is two bytes, one character
             {"ñññ", 2, "ññ"},
             {"a\xF0\x9F\x93\x8A" "b", 2, "a\xF0\x9F\x93\x8A"},   // a four-byte character stays whole
             {"a\xFF" "bc", 2, "a\xFF"},               // a stray byte counts as one
             {"a\xC3", 5, "a\xC3"},                    // a sequence cut short at the end
             {"", 6, ""},
         })
        EXPECT_EQ(CutToCharacters(c.text, c.length), c.cut) << c.text;
}

TEST(MenuTexts, ControlCharactersAreStrippedAndOtherTextKept)
{
    EXPECT_EQ(StripControlCharacters("Ven\ttas\r\nde\x7F mostrador"), "Ventasde mostrador");
    EXPECT_EQ(StripControlCharacters("Facturación «A»"), "Facturación «A»");
}

TEST(MenuTexts, EveryAmpersandIsRemoved)
{
    EXPECT_EQ(RemoveAmpersands("&Ventas && C&ompras&"), "Ventas  Compras");
}

TEST(MenuTexts, ProcessNumberIsTheTrimmedDecimalOrZero)
{
    struct Case { std::string text; std::int32_t number; };
    for (const auto& c : std::vector<Case>{{"812", 812}, {"  10812 ", 10812}, {"-5", -5}, {"", 0}, {"81 2", 0},
                                           {"abc", 0}, {"99999999999", 0}})
        EXPECT_EQ(ProcessNumberOf(c.text), c.number) << c.text;
}

TEST(MenuTexts, ModulesSixteenToNineteenTwentyFiveAndFiftyOneAreNeverShown)
{
    for (std::int32_t module : {10016, 10017, 10018, 10019, 10025, 51})
        EXPECT_FALSE(IsModuleShown(module - 10000)) << module;
    for (std::int32_t module : {10015, 10020, 10024, 10026, 10001, 52})
        EXPECT_TRUE(IsModuleShown(module - 10000)) << module;
}

TEST(MenuTexts, HelpContextsOfTheEightHundredsLoseEightHundredExceptTheKeptOnes)
{
    struct Case { std::int32_t module; std::int32_t context; std::int32_t result; };
    for (const auto& c : std::vector<Case>{
             {10011, 835, 35}, {10011, 830, 830}, {10011, 831, 831}, {10011, 840, 840}, {10011, 841, 841},
             {10011, 822, 22}, {10003, 822, 822}, {10013, 822, 822}, {10003, 830, 30}, {10021, 818, 818},
             {10021, 819, 19}, {10001, 800, 0}, {10001, 899, 99}, {10001, 799, 799}, {10001, 900, 900},
             {10001, 17, 17},
             {10011 + 256, 830, 830},   // only the low byte of the module's number is compared
         })
        EXPECT_EQ(ModuleHelpContext(c.module, c.context), c.result) << c.module << " " << c.context;
}

TEST(MenuTexts, CountrySectionsOfTheListHideNumberedItems)
{
    TSectionStringList list;
    list.SetText("[EXCLUDE_AR]\n25\n 30 \nnotas\n[TALVO_EXCLUDE_AR]\n25\n[EXCLUDE_CL]\n40\n");
    const auto items = ExcludedMenuItems(list, "AR");
    EXPECT_TRUE(items.contains(10025));   // the ERP's own numbering: plus 10000
    EXPECT_TRUE(items.contains(10030));
    EXPECT_TRUE(items.contains(25));      // the platform's numbering, as it stands
    EXPECT_FALSE(items.contains(10040));  // another country's
    EXPECT_EQ(items.size(), 3u);
    EXPECT_TRUE(ExcludedMenuItems(list, "UY").empty());
}

TEST(MenuTexts, ModuleCaptionsComeWithoutAmpersandsAndOutsideTheTableEmpty)
{
    struct Case { std::int32_t index; std::string caption; };
    for (const auto& c : std::vector<Case>{{1, "Ventas"}, {2, "Stock"}, {3, "Compras"}, {5, "Contabilidad"},
                                           {26, "Indicadores"}, {0, ""}, {27, ""}, {-1, ""}, {10001, ""}})
        EXPECT_EQ(ModuleCaption(c.index), c.caption) << c.index;
}

} // namespace
} // namespace kv::launcher
