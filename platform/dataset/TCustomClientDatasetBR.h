#pragma once
// The platform's dataset base over a recordset read from the database. It makes its fields from the
// recordset's columns in its own way (unnamed and repeated columns get names of their own,
// auto-increment columns are detected, decimal and date-time columns use the platform's field
// classes), writes at Post only the fields assigned during the edit and only into columns the
// recordset can update, answers searches with a Null key or a failing search with "not found"
// instead of an error, and keeps its nested (detail) datasets bound to the chapters of its current
// row, also across a re-open. The dataset's edit buffer is the per-record value cache: an assigned
// value is kept there until Post or Cancel, other values are read from the recordset's row.

#include "runtime/dataset/DataSet.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

namespace client_dataset_text {
inline constexpr std::string_view UnsupportedFieldType = "Unsupported field type (%s) in field %s";
// A link field must name its column in the recordset's filter: an unnamed or repeated column cannot.
inline constexpr std::string_view CannotLinkField = "Field '%s' cannot be linked to a master: its column has no name of its own";
} // namespace client_dataset_text

class TDataSource;
class ClientMasterLink;

class TCustomClientDatasetBR : public TDataSet {
public:
    TCustomClientDatasetBR();
    ~TCustomClientDatasetBR() override;

    // ---- Nested datasets -----------------------------------------------------------------------
    // The chapter field of a master TCustomClientDatasetBR this dataset shows; nullptr unbinds it.
    // Binding remembers the field, reads the chapter of the master's current row and, when the
    // master is open, opens this dataset on it at its first record.
    TField* DataSetField() const noexcept { return dataSetField_; }
    void setDataSetField(TField* field);
    // The master this detail was bound to, also while it is detached for a re-open of the master.
    TCustomClientDatasetBR* MasterDataSet() const noexcept { return master_; }
    // The name of the chapter field of that master (kept while detached).
    const std::string& LastDataSetFieldName() const noexcept { return lastDataSetFieldName_; }
    const std::vector<TCustomClientDatasetBR*>& NestedDataSets() const noexcept { return nested_; }

    // ---- Master link ---------------------------------------------------------------------------
    // A dataset linked through a data source to the current row of a master dataset: while the link
    // is active (a source whose dataset is open, and MasterFields named) it shows only the rows
    // whose link fields hold the master fields' values (none while the master has no row or a Null
    // there), it follows the master as the master moves or changes a master field (a pending edit of
    // its own is saved first), and a new row takes the master fields' values in its link fields. The
    // link fields are the IndexFieldNames, in the order of MasterFields, else the fields named like
    // the master fields. The link owns the recordset's Filter while it is active and clears it when
    // the link ends.
    TDataSource* MasterSource() const noexcept;
    void setMasterSource(TDataSource* source);
    const std::string& MasterFields() const noexcept { return masterFields_; }
    void setMasterFields(std::string_view fields);
    const std::string& IndexFieldNames() const noexcept { return indexFieldNames_; }
    void setIndexFieldNames(std::string_view fields);

    // A detail whose master is inserting has no records.
    int RecordCount() const override;
    // False (never an error) for an Empty or Null key, a failing search, or a master that is inserting.
    bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options = 0) override;
    // Empty (never an error) for an Empty or Null key or a failing search.
    Variant Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) override;

protected:
    // Detaches the nested datasets before an open, so that they do not read the old chapters.
    virtual void BeforeActivate();
    // Binds them again to the chapter fields they were bound to, now over the new recordset.
    virtual void AfterActivate();

    // The field definitions made from the recordset's columns: each field's name (unnamed and
    // repeated columns get names of their own), its column (0-based) and its type.
    struct ColumnDefinition {
        std::string name;
        int column;
        TFieldType type;
    };
    std::vector<ColumnDefinition> ColumnDefinitions() const;
    // Persistent fields bind to the names of ColumnDefinitions ("COLUMN1", "CODE_1" ...).
    int ColumnOfField(std::string_view fieldName) const override;
    void CreateDefaultFields() override;
    bool CanWriteField(const TField& field) const override;
    void DoBeforeOpen() override;
    // Raised once, after the nested datasets are bound again.
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoAfterScroll() override;
    void DoAfterPost() override;
    void DoAfterCancel() override;
    // A new row takes the master fields' values in its link fields, then OnNewRecord.
    void DoOnNewRecord() override;
    bool Opening() const noexcept { return opening_; }
    // The nested datasets detached for the open under way (bound again by AfterActivate).
    const std::vector<TCustomClientDatasetBR*>& DetachedDataSets() const noexcept { return detached_; }
    // Makes every nested dataset show the chapter of the current row.
    void rebindNested();

private:
    friend class ClientMasterLink;
    bool masterLinkActive() const;
    // Shows the rows of the master's current row (or every row when the link is not active).
    void followMaster();
    std::vector<TField*> linkFields() const;
    std::string masterFilter() const;
    void rebindToChapter();
    void checkFieldTypes() const;
    void registerNested(TCustomClientDatasetBR* detail);
    void unregisterNested(TCustomClientDatasetBR* detail);

    bool opening_ = false;
    bool nestedDetached_ = false;
    std::vector<TCustomClientDatasetBR*> detached_;
    std::vector<TCustomClientDatasetBR*> nested_;
    TField* dataSetField_ = nullptr;
    // The last binding, kept while detached; the field is found again by name because a master with
    // default fields makes new ones at each open.
    TCustomClientDatasetBR* master_ = nullptr;
    std::string lastDataSetFieldName_;

    std::unique_ptr<ClientMasterLink> masterLink_;
    std::string masterFields_;
    std::string indexFieldNames_;
    bool filteredByMaster_ = false;   // the recordset's Filter is the link's
};

} // namespace kv
