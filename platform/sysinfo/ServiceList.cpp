/*
 * Gives ServiceList bounds-checked access to its vector of services, with the error texts that the
 * interface header promises.
 */
#include "platform/sysinfo/SysInfoIntf.h"

#include "runtime/core/Exceptions.h"

namespace kv::sysinfo {

namespace {

[[noreturn]] void outOfBounds(int index)
{
    throw EListError("Array index out of bounds (" + std::to_string(index) + ").");
}

} // namespace

const Service& ServiceList::GetItem(int index) const
{
    // Both ends are checked before the cast to size_t, so a negative index throws instead of
    // turning into a huge position.
    if (index < 0 || index >= Count()) outOfBounds(index);
    return items_[static_cast<std::size_t>(index)];
}

void ServiceList::SetItem(int index, Service item)
{
    if (index < 0 || index >= Count()) outOfBounds(index);
    items_[static_cast<std::size_t>(index)] = std::move(item);
}

Service& ServiceList::Add(Service item)
{
    items_.push_back(std::move(item));
    return items_.back();
}

void ServiceList::Delete(int index)
{
    // Delete uses a different message from GetItem and SetItem, "Invalid index %d", as the header
    // specifies.
    if (index < 0 || index >= Count()) throw EListError("Invalid index " + std::to_string(index));
    items_.erase(items_.begin() + index);
}

void ServiceList::Resize(int count)
{
    // A negative count empties the list; growing appends default services with an empty name and
    // Start false.
    items_.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
}

} // namespace kv::sysinfo
