#pragma once
// The texts of the kit's components as plain data: for each resource string its id, its own
// English text and what the Spanish translation sets it to. One table per translator, in the order
// the translator sets them; the inventory says how many texts each translator covers in all and
// why the rows that are not here are absent.

#include <cstddef>
#include <span>
#include <string_view>

namespace kv {

// Set writes `spanish`; Reset puts the resource string's own text back (the Spanish side is unused).
enum class TextKind { Set, Reset };

struct ComponentText {
    std::string_view id;        // "grid.noDataToDisplay": the table's name, a dot, the text's name
    std::string_view english;   // the resource string's own text
    std::string_view spanish;
    TextKind kind = TextKind::Set;
};

// What a translator does for language 1: write each English text out, reset each resource string
// to its own text, or nothing at all.
enum class EnglishList { WrittenOut, ResetAll, Nothing };

std::span<const ComponentText> navBarTexts();
std::span<const ComponentText> pivotGridTexts();
std::span<const ComponentText> printingTexts();
std::span<const ComponentText> extControlsTexts();
std::span<const ComponentText> gridTexts();
std::span<const ComponentText> libraryTexts();
std::span<const ComponentText> exportTexts();
std::span<const ComponentText> editorTexts();
std::span<const ComponentText> barTexts();
std::span<const ComponentText> filterControlTexts();
std::span<const ComponentText> filterConditionTexts();

// One translator's table and its place in the component pack. `packTotal` counts every text the
// translator sets in the pack; the `packTotal - texts.size()` rows not kept belong to parts of the
// pack this system does not have, so they are left out on purpose (never made up), for `absentWhy`.
struct ComponentTextTable {
    std::string_view translator;   // the translator's class name
    std::span<const ComponentText> texts;
    EnglishList english;
    std::size_t packTotal;
    std::string_view absentWhy;    // empty when the table is complete
};

// The eleven tables, in the order start-up translates them.
std::span<const ComponentTextTable> componentTextTables();

} // namespace kv
