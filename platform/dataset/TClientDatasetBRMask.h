#pragma once
// Private helpers of the client dataset: a scope that runs internal work under another event mask
// and a scope that lifts the read-only and required flags of a dataset's fields. Both put back what
// they changed when they end, also when the work fails.

#include "platform/dataset/TClientDatasetBR.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace kv {

// Does nothing for a dataset that has no event mask (any other dataset class).
class ClientMaskScope {
public:
    ClientMaskScope(TDataSet* dataSet, std::uint32_t mask)
        : dataSet_(dynamic_cast<TClientDatasetBR*>(dataSet)), saved_(dataSet_ ? dataSet_->SetEventMask(mask) : 0)
    {
    }
    ~ClientMaskScope()
    {
        if (dataSet_) dataSet_->SetEventMask(saved_);
    }
    ClientMaskScope(const ClientMaskScope&) = delete;
    ClientMaskScope& operator=(const ClientMaskScope&) = delete;

private:
    TClientDatasetBR* dataSet_;
    std::uint32_t saved_;
};

class FieldFlags {
public:
    explicit FieldFlags(TDataSet& dataSet) : dataSet_(dataSet)
    {
        for (int i = 0; i < dataSet.FieldCount(); ++i)
            saved_.emplace_back(dataSet.Fields(i).ReadOnly(), dataSet.Fields(i).Required());
    }
    ~FieldFlags()
    {
        for (int i = 0; i < dataSet_.FieldCount() && i < static_cast<int>(saved_.size()); ++i) {
            dataSet_.Fields(i).setReadOnly(saved_[static_cast<std::size_t>(i)].first);
            dataSet_.Fields(i).setRequired(saved_[static_cast<std::size_t>(i)].second);
        }
    }
    FieldFlags(const FieldFlags&) = delete;
    FieldFlags& operator=(const FieldFlags&) = delete;

    void clear()
    {
        for (int i = 0; i < dataSet_.FieldCount(); ++i) {
            dataSet_.Fields(i).setReadOnly(false);
            dataSet_.Fields(i).setRequired(false);
        }
    }

private:
    TDataSet& dataSet_;
    std::vector<std::pair<bool, bool>> saved_;
};

} // namespace kv
