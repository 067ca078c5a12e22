#include "runtime/data/RecordsetStore.h"

#include <algorithm>

namespace kv::data_detail {

namespace {
// The log may hold this many entries beyond the slot count before it is cleared; cursors that fall
// behind then recount their view, which costs no more than reading that many entries.
constexpr std::size_t kLogSlack = 4096;
} // namespace

const Variant* RecordsetStore::originalsOf(std::uint32_t slot) const
{
    const RowInfo& info = rows[slot];
    if (info.original != RowInfo::kNoOriginal) return originals[info.original].data();
    return cellsOf(slot);
}

std::uint32_t RecordsetStore::appendRow(RowState state, std::vector<Variant>&& values)
{
    const auto slot = slotCount();
    for (auto& v : values) cells.push_back(std::move(v));
    rows.push_back(RowInfo{state, 0, 0, RowInfo::kNoOriginal});
    return slot;
}

std::uint32_t RecordsetStore::appendRow(RowState state, std::span<const Variant> values)
{
    const auto slot = slotCount();
    cells.insert(cells.end(), values.begin(), values.end());
    rows.push_back(RowInfo{state, 0, 0, RowInfo::kNoOriginal});
    return slot;
}

std::uint32_t RecordsetStore::appendNullRow()
{
    const auto slot = slotCount();
    cells.resize(cells.size() + fields.size(), Variant::null());
    rows.push_back(RowInfo{RowState::New, 0, 0, RowInfo::kNoOriginal});
    return slot;
}

void RecordsetStore::keepOriginals(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    if (info.original != RowInfo::kNoOriginal) return;
    const Variant* current = cellsOf(slot);
    std::vector<Variant> copy(current, current + fields.size());
    if (!freeOriginals.empty()) {
        info.original = freeOriginals.back();
        freeOriginals.pop_back();
        originals[info.original] = std::move(copy);
    } else {
        info.original = static_cast<std::uint32_t>(originals.size());
        originals.push_back(std::move(copy));
    }
}

void RecordsetStore::dropOriginals(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    if (info.original == RowInfo::kNoOriginal) return;
    originals[info.original].clear();
    originals[info.original].shrink_to_fit();
    freeOriginals.push_back(info.original);
    info.original = RowInfo::kNoOriginal;
}

void RecordsetStore::setState(std::uint32_t slot, RowState state)
{
    rows[slot].state = state;
    if (state == RowState::Removed) {
        dropOriginals(slot);
        Variant* c = cellsOf(slot);
        for (std::size_t i = 0; i < fields.size(); ++i) c[i].clear();
    }
    logChange(slot);
}

void RecordsetStore::commit(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    switch (info.state) {
    case RowState::New:
    case RowState::Modified:
        dropOriginals(slot);
        info.state = RowState::Unmodified;
        break;
    case RowState::Deleted:
        setState(slot, RowState::Removed);
        break;
    case RowState::Unmodified:
    case RowState::Removed:
        break;
    }
    info.conflict = 0;
    info.affected = affectedGeneration;
    logChange(slot);
}

void RecordsetStore::cancel(std::uint32_t slot)
{
    RowInfo& info = rows[slot];
    switch (info.state) {
    case RowState::New:
        setState(slot, RowState::Removed);
        break;
    case RowState::Modified:
    case RowState::Deleted:
        if (info.original != RowInfo::kNoOriginal) {
            Variant* c = cellsOf(slot);
            auto& saved = originals[info.original];
            for (std::size_t i = 0; i < fields.size(); ++i) c[i] = std::move(saved[i]);
            dropOriginals(slot);
        }
        info.state = RowState::Unmodified;
        break;
    case RowState::Unmodified:
    case RowState::Removed:
        break;
    }
    info.conflict = 0;
    info.affected = affectedGeneration;
    logChange(slot);
}

std::int32_t RecordsetStore::statusBits(std::uint32_t slot) const
{
    const RowInfo& info = rows[slot];
    std::int32_t bits = 0;
    switch (info.state) {
    case RowState::Unmodified: bits = adRecUnmodified; break;
    case RowState::New: bits = adRecNew; break;
    case RowState::Modified: bits = adRecModified; break;
    case RowState::Deleted: bits = adRecDeleted; break;
    case RowState::Removed: bits = adRecDeleted | adRecDBDeleted; break;
    }
    return bits | info.conflict;
}

void RecordsetStore::clearRows()
{
    rows.clear();
    cells.clear();
    originals.clear();
    freeOriginals.clear();
    logBase = logEnd() + 1;   // every cursor recounts
    changeLog.clear();
    ++batchEpoch;
}

void RecordsetStore::logChange(std::uint32_t slot)
{
    if (changeLog.size() >= rows.size() + kLogSlack) {
        logBase += changeLog.size() + 1;
        changeLog.clear();
    }
    changeLog.push_back(slot);
}

} // namespace kv::data_detail
