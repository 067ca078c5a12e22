// The client dataset's properties, temporary IDs, permissions, event mask and the care its nested
// details need when they change (the master marked modified, an inserting master posted first).

#include "platform/dataset/TClientDatasetBR.h"

#include "platform/dataset/TClientDatasetBRMask.h"
#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <array>
#include <utility>

namespace kv {

namespace ev = client_dataset_events;

TClientDatasetBR::~TClientDatasetBR() = default;

// ---- Properties ---------------------------------------------------------------------------------

void TClientDatasetBR::setIDFieldName(std::string_view name) { idFieldName_ = text::asciiUpper(text::trim(name)); }

void TClientDatasetBR::setTableName(std::string_view name) { tableName_ = text::asciiUpper(text::trim(name)); }

std::uint32_t TClientDatasetBR::SetEventMask(std::uint32_t mask) { return std::exchange(eventMask_, mask); }

// ---- Events ------------------------------------------------------------------------------------

bool TClientDatasetBR::EventEnabled(const TDataSetNotifyEvent& event) const
{
    const std::array<std::pair<const TDataSetNotifyEvent*, std::uint32_t>, 17> bits{{
        {&AfterCancel, ev::AfterCancel}, {&BeforeCancel, ev::BeforeCancel}, {&AfterClose, ev::AfterClose},
        {&BeforeClose, ev::BeforeClose}, {&AfterDelete, ev::AfterDelete}, {&BeforeDelete, ev::BeforeDelete},
        {&AfterEdit, ev::AfterEdit}, {&BeforeEdit, ev::BeforeEdit}, {&AfterInsert, ev::AfterInsert},
        {&BeforeInsert, ev::BeforeInsert}, {&AfterOpen, ev::AfterOpen}, {&BeforeOpen, ev::BeforeOpen},
        {&AfterPost, ev::AfterPost}, {&BeforePost, ev::BeforePost}, {&AfterScroll, ev::AfterScroll},
        {&BeforeScroll, ev::BeforeScroll}, {&OnCalcFields, ev::CalcFields},
    }};
    for (const auto& [member, bit] : bits) {
        if (member == &event) return eventOn(bit);
    }
    return true;   // OnNewRecord has no bit
}

// A refused insert must leave the dataset as it was, so the check runs before anything else; the
// master step runs whatever the mask says, because the detail row cannot exist without it.
void TClientDatasetBR::DoBeforeInsert()
{
    if (eventOn(ev::BeforeInsert) && !canInsert_) throw EAbort();
    if (!internalInsert_) {
        if (TCustomClientDatasetBR* master = DataSetField() ? MasterDataSet() : nullptr) {
            if (master->State() == dsInsert) postInsertingMaster(*master);
            else MarkMasterModified();
        }
    }
    TCustomClientDatasetBR::DoBeforeInsert();
}

void TClientDatasetBR::DoAfterInsert()
{
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i).FieldKind() == fkLookup) Fields(i).Clear();
    }
    AssignTemporaryId();
    TCustomClientDatasetBR::DoAfterInsert();
}

void TClientDatasetBR::DoBeforeEdit()
{
    if (eventOn(ev::BeforeEdit) && !canEdit_ && !rowIsNew()) throw EAbort();
    TCustomClientDatasetBR::DoBeforeEdit();
}

void TClientDatasetBR::DoBeforeDelete()
{
    MarkMasterModified();
    if (eventOn(ev::BeforeDelete) && !canDelete_ && !rowIsNew()) throw EAbort();
    TCustomClientDatasetBR::DoBeforeDelete();
}

void TClientDatasetBR::DoAfterDelete()
{
    MarkMasterModified();
    TCustomClientDatasetBR::DoAfterDelete();
    if (!internalInsert_) changed_ = true;
}

void TClientDatasetBR::DoAfterPost()
{
    MarkMasterModified();
    TCustomClientDatasetBR::DoAfterPost();
    if (!internalInsert_) changed_ = true;
}

// Exactly new: added since the rows were read and not yet saved to the database.
bool TClientDatasetBR::rowIsNew() const
{
    try {
        return !IsEmpty() && Recordset()->Status() == adRecNew;
    } catch (const Exception&) {
        return false;   // no current row
    }
}

// ---- Temporary IDs -----------------------------------------------------------------------------

void TClientDatasetBR::RequireID()
{
    if (OnRequireID) OnRequireID(*this);
}

// Each master up the chain hands down its own ID, into the column of this dataset that bears the
// master's ID column name; no other column receives it.
void TClientDatasetBR::AssignTemporaryId()
{
    if (!withID_) return RequireID();
    --temporaryId_;
    FieldByName(idFieldName_).setAsInteger(temporaryId_);
    for (const TCustomClientDatasetBR* level = this; level->DataSetField() && level->MasterDataSet();) {
        const TCustomClientDatasetBR* master = level->MasterDataSet();
        const auto* client = dynamic_cast<const TClientDatasetBR*>(master);
        if (client && !client->idFieldName_.empty()) {
            TField* own = FindField(client->idFieldName_);
            const TField* masters = client->FindField(client->idFieldName_);
            if (own && masters) own->setValue(masters->Value());
        }
        level = master;
    }
}

// ---- Master and details ------------------------------------------------------------------------

// The master's row is assigned one of its own values, which changes nothing in it but makes it a
// modified row that is saved together with the detail's changes. A master that cannot be modified
// at all (a read-only dataset) is left alone rather than failing after the detail's change is done.
void TClientDatasetBR::MarkMasterModified()
{
    if (!DataSetField() || internalInsert_) return;
    TCustomClientDatasetBR* master = MasterDataSet();
    if (!master || !master->Active() || master->State() == dsInsert || master->IsEmpty() || !master->CanModify())
        return;
    if (master->State() == dsBrowse) {
        ClientMaskScope onlyCalc(master, ev::CalcFields);
        master->Edit();
    }
    if (master->State() != dsEdit || master->FieldCount() == 0) return;
    TField* target = &master->Fields(master->FieldCount() - 1);
    for (int i = 0; i < master->FieldCount(); ++i) {
        if (master->Fields(i).CanModify()) {
            target = &master->Fields(i);
            break;
        }
    }
    // The last field may be read-only (a chapter, a calculated column): its own value goes back in.
    const bool readOnly = target->ReadOnly();
    target->setReadOnly(false);
    try {
        target->setValue(target->Value());
    } catch (...) {
        target->setReadOnly(readOnly);
        throw;
    }
    target->setReadOnly(readOnly);
}

// A detail row needs a stored master row: the master's new row is posted with its read-only and
// required checks lifted, and edited again so that the user goes on completing it.
void TClientDatasetBR::postInsertingMaster(TCustomClientDatasetBR& master)
{
    FieldFlags flags(master);
    flags.clear();
    ClientMaskScope onlyCalc(&master, ev::CalcFields);
    master.Post();
    master.Edit();
}

} // namespace kv
