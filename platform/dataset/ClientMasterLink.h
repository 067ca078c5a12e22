#pragma once
// Private to the client dataset: the data link through which a dataset hears its master source
// (the master opened, closed, moved, changed a master field, or is about to leave its row).

#include "platform/dataset/TCustomClientDatasetBR.h"
#include "runtime/dataset/DataLink.h"

namespace kv {

class ClientMasterLink : public TDataLink {
public:
    explicit ClientMasterLink(TCustomClientDatasetBR& detail) : detail_(detail) {}

protected:
    void ActiveChanged() override { detail_.followMaster(); }
    void DataSetChanged() override { detail_.followMaster(); }
    void DataSetScrolled(int) override { detail_.followMaster(); }
    void RecordChanged(TField* field) override;
    // The master is about to post, cancel or leave its row: the detail's pending edit is saved.
    void CheckBrowseMode() override;

private:
    TCustomClientDatasetBR& detail_;
};

} // namespace kv
