/*
 * Fills the eleven shell-folder texts from the current user's hive in one constructor, and
 * WindowsInfo() hands out a single shared instance built on its first call. One table pairs each
 * registry value name with its member, and it drives both the reading loop and the assignment
 * loop.
 */
#include "platform/app/TWindowsInfo.h"

#include "runtime/registry/Registry.h"

#include <array>
#include <exception>

namespace kv {

namespace {

constexpr std::string_view shellFoldersKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

struct Value {
    const char* name;
    std::string TWindowsInfo::*text;
};

// The array size must equal the number of entries, because read in the constructor is sized from
// it.
constexpr std::array<Value, 11> values = {{
    {"Desktop", &TWindowsInfo::Desktop},
    {"Favorites", &TWindowsInfo::Favorites},
    {"Fonts", &TWindowsInfo::Fonts},
    {"NetHood", &TWindowsInfo::NetHood},
    {"Personal", &TWindowsInfo::Personal},
    {"Programs", &TWindowsInfo::Programs},
    {"Recent", &TWindowsInfo::Recent},
    {"SendTo", &TWindowsInfo::SendTo},
    {"Start Menu", &TWindowsInfo::StartMenu},
    {"Startup", &TWindowsInfo::Startup},
    {"Templates", &TWindowsInfo::Templates},
}};

} // namespace

TWindowsInfo::TWindowsInfo()
{
    // All eleven are read before any is kept, so a hive that fails half way leaves no mix.
    std::array<std::string, values.size()> read;
    try {
        // A missing key returns with every text left empty, and so does an exception, since
        // members are assigned only afterwards.
        const auto key = RegistryKey::open(Hive::CurrentUser, shellFoldersKey, RegistryKey::Mode::Read);
        if (!key)
            return;
        for (std::size_t i = 0; i < values.size(); ++i)
            read[i] = key->readString(values[i].name).value_or(std::string());
    } catch (const std::exception&) {
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        this->*values[i].text = std::move(read[i]);
}

const TWindowsInfo& WindowsInfo()
{
    // The language makes this local static initialise once, even under concurrent first calls, so
    // later hive changes go unseen.
    static const TWindowsInfo info;
    return info;
}

} // namespace kv
