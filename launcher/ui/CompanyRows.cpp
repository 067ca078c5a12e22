/*
 * Turns the platform's company list into name and number pairs. It accepts either a
 * two-dimensional array or an array of one-dimensional rows.
 */
#include "launcher/ui/CompanyRows.h"

#include "runtime/variant/Variant.h"

namespace kv::launcher {

std::vector<CompanyRow> CompanyRows(const Variant& rows)
{
    std::vector<CompanyRow> result;
    const Variant& array = rows.deref();
    // Anything that is not an array after deref() gives an empty list.
    if (!array.isArray()) return result;
    const bool twoDimensional = VarArrayDimCount(array) == 2;
    for (std::int32_t i = VarArrayLowBound(array, 1); i <= VarArrayHighBound(array, 1); ++i) {
        if (twoDimensional) {
            // Columns are read relative to the low bound, so an array whose second dimension
            // starts at 1 still reads the name from its first column and the number from its
            // second.
            const std::int32_t column = VarArrayLowBound(array, 2);
            result.push_back({VarToStr(VarArrayGet(array, {i, column})), VarArrayGet(array, {i, column + 1})});
        } else if (const Variant row = VarArrayGet(array, {i}); row.isArray() && VarArrayDimCount(row) == 1) {
            const std::int32_t low = VarArrayLowBound(row, 1);
            // A row needs two fields from its low bound on; a row with bounds 0..0 is skipped.
            if (VarArrayHighBound(row, 1) >= low + 1)
                result.push_back({VarToStr(VarArrayGet(row, {low})), VarArrayGet(row, {low + 1})});
        }
    }
    return result;
}

} // namespace kv::launcher
