/*
 * Bounds what one load may allocate: the limit is fixed from the input size, and each charge
 * raises ERecordsetFormatError before the running tally would pass it.
 */
#include "runtime/data/RecordsetLoadBudget.h"

#include "runtime/data/RecordsetErrors.h"

#include <algorithm>
#include <string>

namespace kv::data_detail {

std::size_t RecordsetLoadBudget::limitFor(std::size_t inputBytes) noexcept
{
    const std::size_t room = kMaxLoadMemory - kLoadMemoryFloor;
    // Dividing instead of multiplying avoids overflow: from 1008 MiB / 64 = 15.75 MiB of input on,
    // the limit is the 1 GiB ceiling.
    if (inputBytes >= room / kLoadMemoryPerByte) return kMaxLoadMemory;
    return std::min(kMaxLoadMemory, kLoadMemoryFloor + inputBytes * kLoadMemoryPerByte);
}

void RecordsetLoadBudget::charge(std::size_t bytes)
{
    if (bytes > limit_ - used_) exceeded();
    used_ += bytes;
}

void RecordsetLoadBudget::charge(std::size_t count, std::size_t each)
{
    if (each != 0 && count > (limit_ - used_) / each) exceeded();
    used_ += count * each;
}

void RecordsetLoadBudget::exceeded() const
{
    recordset_errors::tooLarge("it would take more than " + std::to_string(limit_ >> 20) +
                               " MiB of memory, the most that data of this size may build");
}

} // namespace kv::data_detail
