// The master link of the client dataset: the rows of the master's current row, shown through the
// recordset's Filter, and the master's values given to a new row.

#include "platform/dataset/ClientMasterLink.h"

#include "runtime/dataset/DataSetErrors.h"
#include "runtime/dataset/DataSource.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <string>
#include <vector>

namespace kv {

namespace {

// "A;B" as a list of names, blanks trimmed, empty names dropped.
std::vector<std::string> namesOf(std::string_view list)
{
    std::vector<std::string> names;
    while (!list.empty()) {
        const auto semicolon = list.find(';');
        std::string name = text::trim(list.substr(0, semicolon));
        if (!name.empty()) names.push_back(std::move(name));
        list = semicolon == std::string_view::npos ? std::string_view() : list.substr(semicolon + 1);
    }
    return names;
}

// A value as the recordset's filter grammar writes it, independent of the regional settings.
std::string filterLiteral(const Variant& value)
{
    switch (value.type()) {
    case VT_BOOL: return value.toBool() ? "TRUE" : "FALSE";
    case VT_DATE: return "#" + FormatDateTime("yyyy-mm-dd hh:nn:ss", value.toDate(), FormatSettings()) + "#";
    case VT_CY: return value.toCurrency().toString('.');
    case VT_DECIMAL: return value.toDecimal().toString('.');
    case VT_R4: case VT_R8: return FloatToStr(value.toDouble(), FormatSettings());
    default: break;
    }
    if (VarIsOrdinal(value)) return value.type() == VT_UI8 ? std::to_string(value.toUInt64()) : std::to_string(value.toInt64());
    std::string quoted = "'";
    for (char c : VarToStr(value)) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

// ---- The link -----------------------------------------------------------------------------------

void ClientMasterLink::RecordChanged(TField* field)
{
    if (!field) return;   // the whole record: DataSetChanged follows
    for (const std::string& name : namesOf(detail_.masterFields_)) {
        if (text::equalsIgnoreCase(name, field->FieldName())) return detail_.followMaster();
    }
}

void ClientMasterLink::CheckBrowseMode()
{
    if (detail_.Active()) detail_.CheckBrowseMode();
}

// ---- Properties ---------------------------------------------------------------------------------

TDataSource* TCustomClientDatasetBR::MasterSource() const noexcept
{
    return masterLink_ ? masterLink_->DataSource() : nullptr;
}

void TCustomClientDatasetBR::setMasterSource(TDataSource* source)
{
    if (source && source->DataSet() == this) DatabaseError("Circular datalinks are not allowed", this);
    if (!masterLink_) masterLink_ = std::make_unique<ClientMasterLink>(*this);
    masterLink_->setDataSource(source);
    followMaster();
}

void TCustomClientDatasetBR::setMasterFields(std::string_view fields)
{
    masterFields_ = std::string(fields);
    followMaster();
}

void TCustomClientDatasetBR::setIndexFieldNames(std::string_view fields)
{
    indexFieldNames_ = std::string(fields);
    followMaster();
}

// ---- Following the master -----------------------------------------------------------------------

bool TCustomClientDatasetBR::masterLinkActive() const
{
    return masterLink_ && masterLink_->Active() && !namesOf(masterFields_).empty();
}

// The i-th master field links to the i-th index field, else to the field of the same name.
std::vector<TField*> TCustomClientDatasetBR::linkFields() const
{
    const std::vector<std::string> masters = namesOf(masterFields_);
    const std::vector<std::string> indexes = namesOf(indexFieldNames_);
    std::vector<TField*> fields;
    for (std::size_t i = 0; i < masters.size(); ++i)
        fields.push_back(&FieldByName(i < indexes.size() ? indexes[i] : masters[i]));
    return fields;
}

// "[A] = 1 AND [B] = 'x'" for the master's current row; a master without a row, or with a Null in a
// master field, relates to no row.
std::string TCustomClientDatasetBR::masterFilter() const
{
    const TDataSet& master = *masterLink_->DataSet();
    const std::vector<std::string> masters = namesOf(masterFields_);
    const std::vector<TField*> links = linkFields();
    const kv::Fields& columns = Recordset()->Fields();
    std::string filter;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const TField& link = *links[i];
        const int column = link.FieldNo() - 1;
        const std::string name = column >= 0 ? columns.Item(column).Name() : std::string();
        if (!link.isDataField() || name.empty() || name.find(']') != std::string::npos || columns.IndexOf(name) != column)
            DatabaseErrorFmt(client_dataset_text::CannotLinkField, {link.DisplayName()}, this);
        const Variant value = master.IsEmpty() && master.State() != dsInsert ? Variant::null()
                                                                              : master.FieldByName(masters[i]).Value();
        if (value.isNull() || value.isEmpty()) return "[" + name + "] = NULL AND [" + name + "] <> NULL";
        filter += (filter.empty() ? "[" : " AND [") + name + "] = " + filterLiteral(value);
    }
    return filter;
}

void TCustomClientDatasetBR::followMaster()
{
    if (!Active() || State() == dsOpening) return;
    const bool linked = masterLinkActive();
    if (!linked && !filteredByMaster_) return;
    CheckBrowseMode();
    const Variant filter = linked ? Variant(masterFilter()) : Variant(std::int32_t(adFilterNone));
    const Variant current = Recordset()->Filter();
    if (current.type() == filter.type() && current == filter) return;
    Recordset()->setFilter(filter);
    filteredByMaster_ = linked;
    First();
}

void TCustomClientDatasetBR::DoOnNewRecord()
{
    if (masterLinkActive()) {
        const TDataSet& master = *masterLink_->DataSet();
        const std::vector<std::string> masters = namesOf(masterFields_);
        const std::vector<TField*> links = linkFields();
        for (std::size_t i = 0; i < links.size(); ++i) {
            // The link holds whatever the column's read-only flag says: the row belongs to the master.
            TField& link = *links[i];
            const bool readOnly = link.ReadOnly();
            link.setReadOnly(false);
            try {
                link.setValue(master.FieldByName(masters[i]).Value());
            } catch (...) {
                link.setReadOnly(readOnly);
                throw;
            }
            link.setReadOnly(readOnly);
        }
    }
    TDataSet::DoOnNewRecord();
}

} // namespace kv
