/*
 * Lists, for one root key of the settings tree, the subkey names read once in the constructor and
 * sorted ignoring case, and makes each installation's key object on first request. Each subclass
 * fixes the hive and root path and passes install() its rule for unlisted names, its open mode and
 * a maker lambda. install() finds the entry by binary search, checks that the key opens, and
 * stores what the maker returns in the entry. One mutex guards the list and is held while the
 * maker runs, so a maker must not call back into the same collection.
 */
#include "platform/settings/THKEY_Installs.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <algorithm>

namespace kv {

namespace {

constexpr std::string_view TalvoRoot = "\\Software\\Kovex\\Talvo\\";
constexpr std::string_view BrumoRoot = "\\Software\\Kovex\\Brumo2000\\Llaves\\";

bool lessIgnoringCase(std::string_view a, std::string_view b)
{
    return text::compareIgnoreCase(a, b) < 0;
}

} // namespace

THKEY_Installs::THKEY_Installs(Hive RootKey, std::string_view Path) : TCustomHKEY(RootKey, Path)
{
    for (std::string& name : GetKeyNames())
        entries_.push_back({std::move(name), nullptr});
    // The stable sort keeps names that differ only in case in the order the hive gave them;
    // lowerBound and isListed rely on this order and on the same comparator.
    std::ranges::stable_sort(entries_, lessIgnoringCase, &Entry::name);
}

THKEY_Installs::~THKEY_Installs() = default;

std::vector<std::string> THKEY_Installs::Names() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const Entry& entry : entries_)
        names.push_back(entry.name);
    return names;
}

THKEY_CustomInstall* THKEY_Installs::GetInstall(std::string_view)
{
    return nullptr;
}

std::vector<THKEY_Installs::Entry>::iterator THKEY_Installs::lowerBound(std::string_view Key)
{
    return std::ranges::lower_bound(entries_, Key, lessIgnoringCase, &Entry::name);
}

std::vector<THKEY_Installs::Entry>::const_iterator THKEY_Installs::lowerBound(std::string_view Key) const
{
    return std::ranges::lower_bound(entries_, Key, lessIgnoringCase, &Entry::name);
}

bool THKEY_Installs::isListed(std::string_view Key) const
{
    std::lock_guard lock(mutex_);
    auto found = lowerBound(Key);
    // lower_bound gives the first name not less than Key: with names ALFA, beta, Gamma, "BETA"
    // lands on beta and matches, while "Delta" lands on Gamma and is unlisted.
    return found != entries_.end() && text::equalsIgnoreCase(found->name, Key);
}

THKEY_CustomInstall* THKEY_Installs::install(std::string_view Key, Unlisted unlisted, bool create, const Maker& make)
{
    std::lock_guard lock(mutex_);
    auto found = lowerBound(Key);
    if (found == entries_.end() || !text::equalsIgnoreCase(found->name, Key)) {
        if (unlisted == Unlisted::None)
            return nullptr;
        // Inserting at the lower bound keeps the order, and moving entries moves only their
        // unique_ptrs, so objects already handed out keep their addresses. The added entry stays
        // listed even when its key then fails to open.
        found = entries_.insert(found, Entry{std::string(Key), nullptr});
    }
    if (found->object)
        return found->object.get();
    bool opened = false;
    try {
        auto mode = create ? RegistryKey::Mode::Create : RegistryKey::Mode::Read;
        // Only whether the key opens matters; an exception while opening counts as not opened, so
        // no object is stored and a later call tries again.
        opened = RegistryKey::open(RootKey(), RootPath() + std::string(Key), mode).has_value();
    } catch (const std::exception&) {
    }
    if (!opened)
        return nullptr;
    found->object = make(found->name);   // the spelling listed, as the hive has it
    return found->object.get();
}

THKEY_Installs_CU_Talvo::THKEY_Installs_CU_Talvo() : THKEY_Installs(Hive::CurrentUser, TalvoRoot) {}

THKEY_Talvo_User* THKEY_Installs_CU_Talvo::GetInstall(std::string_view Key)
{
    // A key with "\" would name a deeper key, and an empty one the root itself: neither is an
    // installation.
    if (Key.empty() || Key.find('\\') != std::string_view::npos)
        return nullptr;
    // The cast holds because this lambda makes every object this collection stores.
    return static_cast<THKEY_Talvo_User*>(install(Key, Unlisted::Add, true, [this](std::string_view key) {
        return std::make_unique<THKEY_Talvo_User>(RootKey(), key, RootPath());
    }));
}

THKEY_Installs_CU_Brumo::THKEY_Installs_CU_Brumo() : THKEY_Installs(Hive::CurrentUser, BrumoRoot) {}

THKEY_CustomInstall* THKEY_Installs_CU_Brumo::GetInstall(std::string_view Key)
{
    return install(Key, Unlisted::None, false, [this](std::string_view key) {
        return std::make_unique<THKEY_CustomInstall>(RootKey(), key, RootPath());
    });
}

THKEY_Installs_LM_Talvo::THKEY_Installs_LM_Talvo() : THKEY_Installs(Hive::LocalMachine, TalvoRoot) {}

THKEY_TalvoConfig* THKEY_Installs_LM_Talvo::GetInstall(std::string_view Key)
{
    // isListed and install each take the lock on their own; a listed key that no longer opens gets
    // nullptr, not this exception.
    if (!isListed(Key))
        throw Exception("Llave " + std::string(Key) + " no encontrada");
    return static_cast<THKEY_TalvoConfig*>(install(Key, Unlisted::None, false, [this](std::string_view key) {
        return std::make_unique<THKEY_TalvoConfig>(RootKey(), key, RootPath());
    }));
}

THKEY_Installs_LM_Brumo::THKEY_Installs_LM_Brumo() : THKEY_Installs(Hive::LocalMachine, BrumoRoot) {}

THKEY_BrumoConfig* THKEY_Installs_LM_Brumo::GetInstall(std::string_view Key)
{
    return static_cast<THKEY_BrumoConfig*>(install(Key, Unlisted::None, false, [this](std::string_view key) {
        return std::make_unique<THKEY_BrumoConfig>(RootKey(), key, RootPath());
    }));
}

} // namespace kv
