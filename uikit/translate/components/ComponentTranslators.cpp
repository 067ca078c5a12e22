/*
 * Owns one static instance of each table translator and exposes them as a fixed list in the same
 * order as the inventory in componentTextTables. translateComponentTexts walks that list and
 * applies Spanish to each one.
 */
#include "uikit/translate/components/ComponentTranslators.h"

#include <array>

namespace kv {

std::span<const TBaseTranslator* const> componentTranslators()
{
    // Function-local statics are built on the first call and live until the process ends, so the
    // returned pointers stay valid for every later caller.
    static const TdxNavBarConstsTranslate dxNavBarConstsTranslate;
    static const TcxPivotGridStrsTranslate cxPivotGridStrsTranslate;
    static const TdxPSResTranslate dxPSResTranslate;
    static const TdxExtCtrlsStrsTranslate dxExtCtrlsStrsTranslate;
    static const TcxGridStrsTranslate cxGridStrsTranslate;
    static const TcxLibraryStrsTranslate cxLibraryStrsTranslate;
    static const TcxExportStrsTranslate cxExportStrsTranslate;
    static const TcxEditConstsTranslate cxEditConstsTranslate;
    static const TdxBarManagerTranslate dxBarManagerTranslate;
    static const TcxFilterControlStrsTranslate cxFilterControlStrsTranslate;
    static const TcxFilterConstsTranslate cxFilterConstsTranslate;
    static const std::array<const TBaseTranslator*, 11> all{
        &dxNavBarConstsTranslate,
        &cxPivotGridStrsTranslate,
        &dxPSResTranslate,
        &dxExtCtrlsStrsTranslate,
        &cxGridStrsTranslate,
        &cxLibraryStrsTranslate,
        &cxExportStrsTranslate,
        &cxEditConstsTranslate,
        &dxBarManagerTranslate,
        &cxFilterControlStrsTranslate,
        &cxFilterConstsTranslate,
    };
    return all;
}

void translateComponentTexts()
{
    // Each translator looks up its table by name and writes into ResourceStrings::components(),
    // which declares every id on first use. A translator whose name has no table throws
    // std::logic_error.
    for (const TBaseTranslator* translator : componentTranslators())
        translator->Translate(0);
}

} // namespace kv
