// The inventory of the component texts: every translator's table, its English list and, in this
// one place, how many of its texts are deliberately absent and why.
#include "uikit/translate/components/ComponentTextTables.h"

#include <array>

namespace kv {

std::span<const ComponentTextTable> componentTextTables()
{
    static const std::array<ComponentTextTable, 11> tables{{
        {"TdxNavBarConstsTranslate", navBarTexts(), EnglishList::WrittenOut, 7, {}},
        {"TcxPivotGridStrsTranslate", pivotGridTexts(), EnglishList::WrittenOut, 46, {}},
        // 1,252 in the pack: page setup, print and preview dialogs, report designers and links, style
        // and pattern names, designer sample data. Only the common buttons, page range, printer
        // states, margins, units, header and footer fields and month names are shown here.
        {"TdxPSResTranslate", printingTexts(), EnglishList::WrittenOut, 1252,
         "the printing system's designers, previews and style sheets are not part of this system"},
        // Colour names, system colour names and line styles, all reset to English; only the two
        // the kit shows are kept.
        {"TdxExtCtrlsStrsTranslate", extControlsTexts(), EnglishList::Nothing, 55,
         "the other colour, system colour and line style names are only ever reset"},
        {"TcxGridStrsTranslate", gridTexts(), EnglishList::ResetAll, 90, {}},
        {"TcxLibraryStrsTranslate", libraryTexts(), EnglishList::ResetAll, 5, {}},
        {"TcxExportStrsTranslate", exportTexts(), EnglishList::ResetAll, 19, {}},
        // 123 in the pack: the other editor descriptions, the two empty texts and the 21 regular
        // expression parser messages (reset, English).
        {"TcxEditConstsTranslate", editorTexts(), EnglishList::ResetAll, 123,
         "the other editor descriptions, the regular-expression messages and two empty texts"},
        // 171 in the pack: the ribbon and quick access toolbar, the customisation dialog's tabs and
        // options, merge messages and paint styles (37 of them reset, English).
        {"TdxBarManagerTranslate", barTexts(), EnglishList::ResetAll, 171,
         "the ribbon, the quick access toolbar, the customisation dialog's pages and the merge messages"},
        {"TcxFilterControlStrsTranslate", filterControlTexts(), EnglishList::ResetAll, 33, {}},
        {"TcxFilterConstsTranslate", filterConditionTexts(), EnglishList::ResetAll, 50, {}},
    }};
    return tables;
}

} // namespace kv
