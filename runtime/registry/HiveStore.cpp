#include "runtime/registry/HiveStore.h"

#include "runtime/core/Exceptions.h"
#include "runtime/ini/SharedFile.h"
#include "runtime/os/InstallFolders.h"

#include <map>
#include <mutex>

namespace kv::hive {

namespace {

struct CachedHive {
    std::string bytes;
    std::shared_ptr<const HiveDocument> doc;
};

std::mutex cacheMutex;
std::map<std::filesystem::path, CachedHive> cache;

} // namespace

std::string_view rootName(Hive hive)
{
    switch (hive) {
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
    }
    return "HKEY_LOCAL_MACHINE";
}

// The file is read every time (a rename by another process must be seen at once); only the parse
// is saved, and only for the very same bytes.
std::shared_ptr<const HiveDocument> snapshot(Hive hive)
{
    const std::filesystem::path path = hivePath(hive);
    auto content = files::readSharedFile(path);
    std::string bytes = content ? std::move(content->bytes) : std::string();

    std::lock_guard<std::mutex> lock(cacheMutex);
    CachedHive& cached = cache[path];
    if (!cached.doc || cached.bytes != bytes) {
        cached.doc = std::make_shared<const HiveDocument>(parseHive(bytes, rootName(hive)));
        cached.bytes = std::move(bytes);
    }
    return cached.doc;
}

void update(Hive hive, const std::function<bool(HiveDocument&)>& change)
{
    const std::filesystem::path path = hivePath(hive);
    try {
        os::MakeFolders(path.parent_path());   // 0755 whatever the umask; a failure shows in the write
        files::editSharedFile(path, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            HiveDocument doc = parseHive(current.value_or(std::string()), rootName(hive));
            if (!change(doc))
                return std::nullopt;
            return serializeHive(doc, rootName(hive));
        });
    } catch (const EFCreateError& e) {
        throw ERegistryException("The registry hive cannot be written: " + e.Message());
    }
}

} // namespace kv::hive
