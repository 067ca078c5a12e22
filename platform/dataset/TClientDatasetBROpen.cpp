// Opening the client dataset: persistent fields the query no longer returns are set aside, chapter
// columns show "Detalle", and an empty master gets a blank row while its details are bound again.

#include "platform/dataset/TClientDatasetBR.h"

#include "platform/dataset/TClientDatasetBRMask.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

namespace {

constexpr std::string_view kDetailText = "Detalle";

// "A;B" names a field definition each.
template <class HasColumn> bool allColumns(std::string_view names, HasColumn hasColumn)
{
    while (!names.empty()) {
        const auto semicolon = names.find(';');
        std::string_view name = names.substr(0, semicolon);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty() && !hasColumn(name)) return false;
        names = semicolon == std::string_view::npos ? std::string_view() : names.substr(semicolon + 1);
    }
    return true;
}

} // namespace

void TClientDatasetBR::DoBeforeOpen()
{
    removeFieldsWithoutColumns();
    for (int i = 0; i < FieldCount(); ++i) showDetailText(Fields(i));
    // A detail is opened again on each chapter its master moves to; that is no open of its own.
    if (!DataSetField() || masterOpening_) changed_ = false;
    TCustomClientDatasetBR::DoBeforeOpen();
}

// A query that no longer returns a column must not stop the screen from opening: the field goes
// out of the list (kept alive here, since the form may still point at it), and so does a lookup
// field whose key column is gone. Fields are matched with the names the dataset gives the columns
// ("COLUMN1" for an unnamed column, "CODE_1" for a second CODE).
void TClientDatasetBR::removeFieldsWithoutColumns()
{
    if (!Recordset() || Recordset()->State() != adStateOpen) return;
    const std::vector<ColumnDefinition> defs = ColumnDefinitions();
    auto hasColumn = [&defs](std::string_view name) {
        return std::any_of(defs.begin(), defs.end(), [&](const auto& d) { return text::equalsIgnoreCase(d.name, name); });
    };
    for (int i = FieldCount() - 1; i >= 0; --i) {
        TField& field = Fields(i);
        const bool missing = (field.isDataField() && !hasColumn(field.FieldName())) ||
                             (field.FieldKind() == fkLookup && !allColumns(field.KeyFields(), hasColumn));
        if (missing) removedFields_.push_back(removeField(field));
    }
}

// Default fields are made at each open; their chapter columns read "Detalle" as persistent ones do.
void TClientDatasetBR::CreateDefaultFields()
{
    TCustomClientDatasetBR::CreateDefaultFields();
    for (int i = 0; i < FieldCount(); ++i) showDetailText(Fields(i));
}

void TClientDatasetBR::showDetailText(TField& field)
{
    if (field.DataType() != ftDataSet || field.OnGetText) return;
    field.OnGetText = [](TField&, std::string& text, bool) { text = kDetailText; };
}

// With every event masked: an empty master gets a blank row, so that its details are bound to a
// row that has chapters; the row goes away again once they are bound. The master of this dataset
// is never touched by the blank row (internal inserts neither post nor mark it). A blank row that
// cannot be stored (a read-only recordset, an ID nobody can fill) is an error of the open: it is
// dropped, the details are bound to the empty master as they are, and the error reaches the caller.
// A read-only master gets no blank row: it could never store one, and must still open.
void TClientDatasetBR::AfterActivate()
{
    ClientMaskScope silent(this, 0);
    const bool blank = IsEmpty() && !DetachedDataSets().empty() && CanModify();
    if (!blank) return bindDetailsAgain();
    DisableControls();
    std::exception_ptr failure;
    try {
        insertBlankRow();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        bindDetailsAgain();
        deleteBlankRow();
    } catch (...) {
        deleteBlankRow();
        EnableControls();
        throw;
    }
    EnableControls();
    if (failure) std::rethrow_exception(failure);
}

// The details opened by this open start afresh (their changed flag is cleared).
void TClientDatasetBR::bindDetailsAgain()
{
    std::vector<TClientDatasetBR*> details;
    for (auto* detail : DetachedDataSets()) {
        if (auto* client = dynamic_cast<TClientDatasetBR*>(detail)) details.push_back(client);
    }
    for (auto* detail : details) detail->masterOpening_ = true;
    try {
        TCustomClientDatasetBR::AfterActivate();
    } catch (...) {
        for (auto* detail : details) detail->masterOpening_ = false;
        throw;
    }
    for (auto* detail : details) detail->masterOpening_ = false;
}

// Inserted and posted with the read-only and required checks lifted; a failure cancels the row and
// passes on.
void TClientDatasetBR::insertBlankRow()
{
    internalInsert_ = true;
    blankRowPosted_ = false;
    FieldFlags flags(*this);
    flags.clear();
    try {
        Insert();
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
    blankRowPosted_ = true;
}

void TClientDatasetBR::deleteBlankRow()
{
    if (blankRowPosted_) {
        blankRowPosted_ = false;
        Delete();
    }
    internalInsert_ = false;
}

} // namespace kv
