/*
 * Implements class descriptions, the process-wide registry of them and the Latin-1 character
 * conversion used by Char properties. The registry stores only pointers, so each registered
 * ClassInfo must outlive every lookup, which holds for the static descriptions KV_REGISTER_CLASS
 * adds. Both add and find take the registry's mutex.
 */
#include "runtime/com/ClassInfo.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <mutex>

namespace kv {

ClassInfo::ClassInfo(std::string name, std::vector<PropertyInfo> properties, Factory factory, Method initialize)
    : name_(std::move(name)), properties_(std::move(properties)), factory_(std::move(factory)),
      initialize_(std::move(initialize))
{
}

const PropertyInfo* ClassInfo::findProperty(std::string_view name) const noexcept
{
    // Linear scan with ASCII case folding; the first match wins, so a later property of the same
    // name is never found.
    for (const PropertyInfo& p : properties_)
        if (text::asciiEqualsIgnoreCase(p.name, name)) return &p;
    return nullptr;
}

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<const ClassInfo*> classes;
};

Registry& registry()
{
    // A function-local static is built on first call, so registration from static initializers in
    // other source files does not depend on initialization order.
    static Registry r;
    return r;
}

} // namespace

void ClassRegistry::add(const ClassInfo& info)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const ClassInfo* known : r.classes) {
        // The pointer check comes first, so adding the same description again returns quietly. A
        // different description under the same name, compared ignoring case, throws.
        if (known == &info) return;
        if (text::equalsIgnoreCase(known->name(), info.name()))
            throw EInvalidOperation("Class " + info.name() + " is already registered");
    }
    r.classes.push_back(&info);
}

const ClassInfo* ClassRegistry::find(std::string_view name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const ClassInfo* known : r.classes)
        if (text::equalsIgnoreCase(known->name(), name)) return known;
    return nullptr;
}

namespace com_detail {

Variant latin1CharToText(char c)
{
    return Variant(text::latin1ToUtf8(std::string_view(&c, 1)));
}

char firstCharAsLatin1(const std::string& utf8)
{
    // An empty text gives '\0'.
    if (utf8.empty()) return '\0';
    // The first character is its lead byte and the continuation bytes after it.
    std::size_t length = 1;
    while (length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) ++length;
    // Only the first character is converted, e.g. "ño" is C3 B1 6F: length stops at 2 and C3 B1
    // becomes the single byte F1. When the conversion yields nothing, '?' is returned.
    const std::string latin1 = text::utf8ToLatin1(std::string_view(utf8).substr(0, length));
    return latin1.empty() ? '?' : latin1[0];
}

} // namespace com_detail
} // namespace kv
