/*
 * Supplies the class descriptions of the two list classes, and the class name of every published
 * object taken from its ClassInfo.
 */
#include "runtime/com/PublishedObject.h"

#include "runtime/com/ClassInfo.h"

namespace kv {

std::string PublishedObject::className() const
{
    return classInfo().name();
}

const ClassInfo& ObjectList::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<ObjectList>("TList").build();
    // The comma expression registers the description once, on the first call, right after building
    // it.
    static const bool registered = (ClassRegistry::add(info), true);
    (void)registered;
    return info;
}

const ClassInfo& StringList::staticClassInfo()
{
    static const ClassInfo info = ClassBuilder<StringList>("TStringList").build();
    static const bool registered = (ClassRegistry::add(info), true);
    (void)registered;
    return info;
}

KV_REGISTER_CLASS(ObjectList);
KV_REGISTER_CLASS(StringList);

} // namespace kv
