/*
 * toQtNameFilters turns a filter string of description|mask pairs into Qt name filters of the form
 * "description (mask mask)". Masks within a pair are separated by ';' and come out separated by
 * spaces. A pair with no usable mask, or a description with no mask after it, gives no filter. The
 * last test converts the filter builder's Spanish file filter after start-up.
 */
#include "uikit/translate/components/FileDialogFilter.h"

#include "uikit/translate/components/ComponentTexts.h"
#include "uikit/translate/components/ComponentTranslators.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(FileDialogFilter, PairsBecomeQtNameFilters) {
    struct Case { std::string_view filter; QStringList expected; };
    // Pairs are read from left to right. "Imágenes|*.png; *.jpg" shows that spaces around masks
    // are trimmed. "|*.csv" shows that an empty description gives "(*.csv)" with no leading space.
    // "Uno|*.a|Dos" shows that a trailing description with no mask is dropped.
    const std::vector<Case> cases{
        {"Filtros (*.flt)|*.flt", {"Filtros (*.flt)"}},
        {"Texto|*.txt;*.log|Todos (*.*)|*.*", {"Texto (*.txt *.log)", "Todos (*.*)"}},
        {"Texto (*.txt)|*.txt;*.log", {"Texto (*.txt) (*.txt *.log)"}},   // Qt reads the last parentheses
        {"Imágenes|*.png; *.jpg", {"Imágenes (*.png *.jpg)"}},
        {"|*.csv", {"(*.csv)"}},
        {"Sin máscara|", {}},
        {"Sin máscara|;;", {}},
        {"Solo una descripción", {}},
        {"Uno|*.a|Dos", {"Uno (*.a)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(toQtNameFilters(c.filter), c.expected) << c.filter;
}

TEST(FileDialogFilter, FilterBuilderFilterAfterStartUp) {
    translateComponentTexts();
    EXPECT_EQ(componentText("filterControl.fileFilter"), "Filtros (*.flt)|*.flt");
    // After start-up the filter builder's filter reads "Filtros (*.flt)|*.flt", which becomes a
    // single Qt filter.
    EXPECT_EQ(toQtNameFilters(componentText("filterControl.fileFilter")), QStringList{"Filtros (*.flt)"});
}

} // namespace
} // namespace kv
