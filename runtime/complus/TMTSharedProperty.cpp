/*
 * Each operation asks CoCommonManager::Create for a reference to the process's manager and makes
 * exactly one call on it. Values pass through VarToStr on the way in and out, so a stored number
 * comes back as text.
 */
#include "runtime/complus/TMTSharedProperty.h"

#include "runtime/complus/SharedPropertyManager.h"

namespace kv {

bool TMTSharedProperty::CreateGroup(std::string_view group)
{
    // Every group created through this wrapper names kSharedGroupLockMode.
    return CoCommonManager::Create()->CreateGroup(group, kSharedGroupLockMode);
}

bool TMTSharedProperty::CreateProperty(std::string_view group, std::string_view property)
{
    return CoCommonManager::Create()->CreateProperty(group, property);
}

void TMTSharedProperty::GetValue(std::string_view group, std::string_view property, Variant& value)
{
    Variant stored;
    // A property that exists but holds Empty also yields Empty, not empty text.
    if (CoCommonManager::Create()->GetValue(group, property, stored) && !stored.isEmpty())
        value = Variant(VarToStr(stored));
    else
        value = Variant();
}

bool TMTSharedProperty::SetValue(std::string_view group, std::string_view property, const Variant& value)
{
    return CoCommonManager::Create()->SetValue(group, property, Variant(VarToStr(value)));
}

bool TMTSharedProperty::ProbeManager()
{
    return CoCommonManager::Create()->Probe();
}

} // namespace kv
