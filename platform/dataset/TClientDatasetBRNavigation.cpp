// Sorting by a field (a grid's title click) and bookmarks that may have gone.

#include "platform/dataset/TClientDatasetBR.h"

#include "runtime/core/Exceptions.h"

#include <string>

namespace kv {

// The recordset sorts by column name: a field whose column has no name of its own (an unnamed or
// repeated column, a name holding "]") cannot be named in the sort text and is not sorted.
bool TClientDatasetBR::SortBy(std::string_view fieldName, bool descending)
{
    if (!Active()) return false;
    std::string sortText;
    std::string sortField;
    if (!fieldName.empty()) {
        const TField* field = FindField(fieldName);
        if (!field || !field->isDataField() || field->FieldNo() <= 0 || field->DataType() == ftDataSet) return false;
        const kv::Fields& columns = Recordset()->Fields();
        const std::string& column = columns.Item(field->FieldNo() - 1).Name();
        if (column.empty() || column.find(']') != std::string::npos || columns.IndexOf(column) != field->FieldNo() - 1)
            return false;
        sortText = "[" + column + "]" + (descending ? " DESC" : " ASC");
        sortField = field->FieldName();
    }
    CheckBrowseMode();
    const TBookmark current = GetBookmark();
    bool sorted = true;
    try {
        Recordset()->setSort(sortText);
    } catch (const Exception&) {
        sorted = false;   // a column type the recordset cannot order; the old order stays
    }
    if (sorted) {
        sortField_ = std::move(sortField);
        sortDescending_ = descending && !sortField_.empty();
    }
    if (BookmarkValid(current)) TDataSet::GotoBookmark(current);
    else First();
    return sorted;
}

void TClientDatasetBR::GotoBookmark(const TBookmark& bookmark)
{
    if (Active() && !bookmark.isEmpty() && !BookmarkValid(bookmark)) return;
    TCustomClientDatasetBR::GotoBookmark(bookmark);
}

} // namespace kv
