/*
 * Checks the eleven component translators, each of which is a TTableTranslator bound to one table.
 * declareMarked builds a private ResourceStrings where every id is declared with its English own
 * text and then set to "<marker>", so a reset (which restores the own text) shows up as different
 * from a string nobody touched. snapshot reads every table id into an ordered map, so whole states
 * can be compared before and after each Translate call. The last test runs the process-wide
 * start-up and reads through componentText.
 */
#include "uikit/translate/components/ComponentTranslators.h"

#include "uikit/translate/components/ComponentTextTables.h"
#include "uikit/translate/components/ComponentTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace kv {
namespace {

// A fresh set of the component texts, every one first set to a marker so that a reset shows.
void declareMarked(ResourceStrings& strings)
{
    // Declare must come before set, because set on an undeclared id throws. Each id is declared
    // once, because a second declare also throws.
    for (const ComponentTextTable& table : componentTextTables())
        for (const ComponentText& text : table.texts) {
            strings.declare(text.id, text.english);
            strings.set(text.id, "<marker>");
        }
}

std::map<std::string, std::string> snapshot(const ResourceStrings& strings)
{
    // Keyed by std::string in a std::map, so two snapshots compare every id and its value with a
    // single ==.
    std::map<std::string, std::string> texts;
    for (const ComponentTextTable& table : componentTextTables())
        for (const ComponentText& text : table.texts) texts[std::string(text.id)] = strings.read(text.id);
    return texts;
}

TEST(ComponentTranslators, ElevenTranslatorsOneTableEach) {
    std::set<std::string_view> names;
    // The count is asserted so that the loop below only runs when there are exactly eleven
    // translators.
    ASSERT_EQ(componentTranslators().size(), 11u);
    for (const TBaseTranslator* translator : componentTranslators()) {
        // dynamic_cast returns null for a translator that is not table-driven, which the next
        // assertion reports.
        auto* byTable = dynamic_cast<const TTableTranslator*>(translator);
        ASSERT_NE(byTable, nullptr);
        // Each translator's table carries the translator's own name, and the names must be unique
        // across all eleven.
        EXPECT_EQ(byTable->Table().translator, translator->Name());
        EXPECT_TRUE(names.insert(translator->Name()).second);
    }
}

// Language 0 sets each text of the translator's own table (a reset entry brings the own text back)
// and touches no other table; language 1 brings the English back (the extended controls' translator
// leaves everything as it is); 2 and 255 change nothing.
TEST(ComponentTranslators, SpanishThenEnglishThenNothing) {
    for (const TBaseTranslator* translator : componentTranslators()) {
        SCOPED_TRACE(std::string(translator->Name()));
        // The reference form of dynamic_cast throws std::bad_cast instead of returning null; the
        // previous test checks that every translator is a TTableTranslator.
        const ComponentTextTable& table = dynamic_cast<const TTableTranslator&>(*translator).Table();
        // A fresh set for each translator, so one translator's changes never reach the next one's
        // checks.
        ResourceStrings strings;
        declareMarked(strings);
        auto before = snapshot(strings);

        // The two-argument overload writes into the given set, not into the process texts.
        translator->Translate(0, strings);
        auto after = snapshot(strings);
        std::set<std::string> own;
        for (const ComponentText& text : table.texts) {
            own.insert(std::string(text.id));
            // Set rows must read their Spanish text, and Reset rows their English own text in
            // place of the marker. For the extended controls both rows are resets, so they read
            // "Black" and "Window Text".
            EXPECT_EQ(after[std::string(text.id)], text.kind == TextKind::Set ? text.spanish : text.english) << text.id;
        }
        // Every id outside the translator's own table must still hold the value it had before,
        // which is "<marker>".
        for (const auto& [id, value] : after)
            if (!own.count(id)) {
                EXPECT_EQ(value, before[id]) << id;
            }

        // Any language other than 0 and 1, up to 255, must leave every string exactly as language
        // 0 left it.
        for (int language : {2, 7, 255}) {
            translator->Translate(std::uint8_t(language), strings);
            EXPECT_EQ(snapshot(strings), after) << "language " << language;
        }

        translator->Translate(1, strings);
        for (const ComponentText& text : table.texts) {
            // A table whose English list is Nothing keeps whatever language 0 left, which for the
            // extended controls is already English. Every other table gets its English text back
            // on each row.
            const std::string expected = table.english == EnglishList::Nothing ? after[std::string(text.id)]
                                                                             : std::string(text.english);
            EXPECT_EQ(strings.read(text.id), expected) << text.id;
        }
        auto english = snapshot(strings);
        // Language 2 after English is still a no-op.
        translator->Translate(2, strings);
        EXPECT_EQ(snapshot(strings), english);
    }
}

// The extended controls' colour names stay English even when something changed them before start-up.
TEST(ComponentTranslators, ColourNamesStayEnglish) {
    ResourceStrings strings;
        declareMarked(strings);
    // All eleven translators run in turn on one set, so the extended controls' resets end on the
    // English own text even though every string started as the marker.
    for (const TBaseTranslator* translator : componentTranslators()) translator->Translate(0, strings);
    EXPECT_EQ(strings.read("extControls.black"), "Black");
    EXPECT_EQ(strings.read("extControls.windowText"), "Window Text");
    // "bars.black" is a different id in a different table, so the bars translator sets it to
    // Spanish independently of the extended controls.
    EXPECT_EQ(strings.read("bars.black"), "Negro");   // the bars' own colour picker is translated
    for (const TBaseTranslator* translator : componentTranslators()) translator->Translate(1, strings);
    EXPECT_EQ(strings.read("extControls.black"), "Black");
    EXPECT_EQ(strings.read("bars.black"), "Black");
}

// After start-up the process's components speak Spanish.
TEST(ComponentTranslators, StartUpTranslatesTheProcessTexts) {
    // translateComponentTexts applies language 0 to the process texts.
    translateComponentTexts();
    // The same English text "<No data to display>" gets a different Spanish text under the grid id
    // than under the pivot grid id.
    EXPECT_EQ(componentText("grid.noDataToDisplay"), "<No hay información para mostrar>");
    EXPECT_EQ(componentText("pivotGrid.noDataToDisplay"), "<No hay datos para mostrar>");
    EXPECT_EQ(componentText("grid.deleteRecord"), "¿Elimina el registro?");
    EXPECT_EQ(componentText("editors.deleteRecordConfirmation"), "¿Eliminar el registro?");
    EXPECT_EQ(componentText("filterControl.ok"), "&Aceptar");
    // This grid row is the grid table's one reset entry, so after start-up it still holds its
    // English own text.
    EXPECT_EQ(componentText("grid.extLookupComboBoxDescription"),
              "ExtLookupComboBox|Represents an ultra-advanced lookup using the QuantumGrid as its drop down control");
    EXPECT_EQ(componentText("extControls.windowText"), "Window Text");

    // The one-argument Translate with language 1 restores the English in the process texts. Read
    // without formatting, the quarter text keeps its "%d" placeholder.
    for (const TBaseTranslator* translator : componentTranslators()) translator->Translate(1);
    EXPECT_EQ(componentText("grid.noDataToDisplay"), "<No data to display>");
    EXPECT_EQ(componentText("pivotGrid.quarter"), "Qtr %d");
}

} // namespace
} // namespace kv
