/*
 * Builds, once per class, the upper-case property table the converters use, and reads and writes
 * published properties through it, returning failure as true instead of raising. SetValue first
 * brings the value to the canonical type of the property's kind through canonical and then calls
 * the property's setter; GetValue calls the getter. Both refuse an object whose class is not
 * exactly the controller's class.
 */
#include "platform/convert/TObjectController.h"

#include "runtime/text/Text.h"

#include <map>
#include <mutex>

namespace kv {

const TProperty* TPropertyListKv::Find(std::string_view name) const noexcept
{
    // A linear search that returns the first match ignoring case, so a name may be passed in any
    // case.
    for (const TProperty& p : items_)
        if (text::asciiEqualsIgnoreCase(p.Name, name)) return &p;
    return nullptr;
}

TObjectController::TObjectController(const ClassInfo& classType) : class_(&classType)
{
    for (const PropertyInfo& info : classType.properties())
        properties_.Add({text::asciiUpper(info.name), info.kind, text::asciiUpper(info.typeName), &info});
}

std::shared_ptr<const TObjectController> TObjectController::ForClass(const ClassInfo& classType)
{
    static std::mutex mutex;
    static std::map<const ClassInfo*, std::shared_ptr<const TObjectController>> controllers;
    std::lock_guard lock(mutex);
    // The map is keyed by the ClassInfo address, so each class gets one controller, made at its
    // first request and never removed; the mutex lets several threads ask at once.
    auto& slot = controllers[&classType];
    if (!slot) slot = std::make_shared<const TObjectController>(classType);
    return slot;
}

namespace {

// The value converted to the canonical type of a kind; false when the kind is not handled.
bool canonical(const TProperty& property, const Variant& value, Variant& out)
{
    switch (property.Kind) {
    case TypeKind::Integer:
    case TypeKind::Enumeration: out = Variant(value.toInt32()); return true;
    case TypeKind::Float: out = Variant(value.toDouble()); return true;
    case TypeKind::Char:
    case TypeKind::WChar:
    case TypeKind::ShortString:
    case TypeKind::LString:
    case TypeKind::WString: out = Variant(value.toString()); return true;
    case TypeKind::Variant: out = value.deref(); return true;
    case TypeKind::Interface:
        // Empty and Null both clear an interface property.
        if (value.isEmpty() || value.isNull()) out = Variant();
        else out = Variant(value.toObject());
        return true;
    case TypeKind::Class: {
        // Only a real object of the declared class: an address in an integer is never taken.
        ObjectRef object = value.toObject();
        // A null object passes as it is; an object that is not a published object, or not exactly
        // of the declared class when one is declared, raises EInvalidCast, which SetValue turns
        // into true.
        if (object) {
            auto published = std::dynamic_pointer_cast<PublishedObject>(object);
            if (!published || (property.Info->classType && &published->classInfo() != property.Info->classType))
                throw EInvalidCast("Invalid class typecast");
        }
        out = Variant(object);
        return true;
    }
    // An unhandled kind makes SetValue report success without setting anything.
    default: return false;
    }
}

} // namespace

bool TObjectController::GetValue(const PublishedObject& object, std::string_view name, Variant& value) const
{
    const TProperty* property = properties_.Find(name);
    return property ? GetValue(object, *property, value) : true;
}

bool TObjectController::GetValue(const PublishedObject& object, const TProperty& property, Variant& value) const
{
    // The class must be the same ClassInfo, so an object of a subclass fails.
    if (&object.classInfo() != class_ || !property.Info) return true;
    switch (property.Kind) {
    case TypeKind::Set:
    case TypeKind::Method:
    case TypeKind::Array:
    case TypeKind::Record:
    case TypeKind::Int64:
    case TypeKind::DynArray:
    // These kinds leave value untouched and report success, so callers must clear value
    // themselves.
    case TypeKind::Unknown: return false;
    default: break;
    }
    try {
        value = property.Info->get(object);
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

bool TObjectController::SetValue(PublishedObject& object, std::string_view name, const Variant& value) const
{
    const TProperty* property = properties_.Find(name);
    return property ? SetValue(object, *property, value) : true;
}

bool TObjectController::SetValue(PublishedObject& object, const TProperty& property, const Variant& value) const
{
    if (&object.classInfo() != class_ || !property.Info) return true;
    try {
        Variant converted;
        if (!canonical(property, value, converted)) return false;
        property.Info->set(object, converted);
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

TypeKind TObjectController::Kind(std::string_view name) const noexcept
{
    const TProperty* property = properties_.Find(name);
    return property ? property->Kind : TypeKind::Unknown;
}

std::string TObjectController::TypeName(std::string_view name) const
{
    const TProperty* property = properties_.Find(name);
    return property ? property->TypeName : std::string();
}

} // namespace kv
