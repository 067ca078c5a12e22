/*
 * Writes and reads program shortcuts as desktop entry files and finds the user's shell folders
 * that hold them. WriteShellLink merges a link into any existing entry: it splits the arguments by
 * ParamStr rules, quotes them into Exec with DesktopExec, records the raw fields in X-Kovex- keys,
 * swaps the group's link keys through replaceKeys and writes the text whole through replaceFile.
 * ReadShellLink prefers the X-Kovex- keys and falls back to ParseDesktopExec on Exec.
 * CreateShortcut resolves a place's folder through UserShellFolder before writing.
 */
#include "platform/app/ShellLink.h"

#include "platform/app/DesktopEntry.h"
#include "platform/app/TWindowsInfo.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/Os.h"
#include "runtime/os/ShellExecute.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kv {

namespace {

namespace fs = std::filesystem;

// Larger files count as unreadable in readSmallFile, so WriteShellLink starts a fresh entry
// instead of merging into one.
constexpr std::size_t maxEntryBytes = 1024 * 1024;

constexpr std::string_view keyTarget = "X-Kovex-Target";
constexpr std::string_view keyArguments = "X-Kovex-Arguments";
constexpr std::string_view keyWorkingFolder = "X-Kovex-WorkingFolder";
constexpr std::string_view keyIconIndex = "X-Kovex-IconIndex";

// The characters the Desktop Entry rules reserve in an Exec argument.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

// The desktop's own folder of a place, for a user hive without a "Shell Folders" value.
fs::path defaultFolder(int place)
{
    const fs::path data = os::knownFolder(os::KnownFolder::LocalAppData);
    switch (place) {
    case PlaceDesktop: return os::knownFolder(os::KnownFolder::Desktop);
    case PlaceFavorites: return data / "Favorites";
    case PlaceFonts: return data / "fonts";
    case PlaceNetHood: return data / "NetHood";
    case PlacePersonal: return os::knownFolder(os::KnownFolder::Personal);
    case PlacePrograms:
    case PlaceStartMenu: return data / "applications";
    case PlaceRecent: return data / "Recent";
    case PlaceSendTo: return data / "SendTo";
    case PlaceStartup: return os::knownFolder(os::KnownFolder::Startup);
    case PlaceTemplates: return data / "Templates";
    // Reached only for values outside 1..11; the empty path then fails the folder test in
    // UserShellFolder.
    default: return {};
    }
}

// The text of a place (1 to 11) among the user's shell folders.
const std::string& folderOf(const TWindowsInfo& folders, int place)
{
    // Pointers to members in enum order, so place 1 picks Desktop and 11 picks Templates; place -
    // 1 indexes the array directly, so callers must keep place within 1..11.
    static constexpr std::string TWindowsInfo::*texts[] = {
        &TWindowsInfo::Desktop, &TWindowsInfo::Favorites, &TWindowsInfo::Fonts,     &TWindowsInfo::NetHood,
        &TWindowsInfo::Personal, &TWindowsInfo::Programs, &TWindowsInfo::Recent,    &TWindowsInfo::SendTo,
        &TWindowsInfo::StartMenu, &TWindowsInfo::Startup, &TWindowsInfo::Templates};
    return folders.*texts[place - 1];
}

std::string quoteExecArgument(std::string_view arg)
{
    std::string out;
    const bool quote = arg.empty() || arg.find_first_of(reserved) != std::string_view::npos;
    if (quote)
        out += '"';
    for (char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    if (quote)
        out += '"';
    return out;
}

// The command-line text whose ParamStr split gives back `items`.
std::string commandLineOf(const std::vector<std::string>& items)
{
    std::string line;
    for (const auto& item : items) {
        if (!line.empty())
            line += ' ';
        // An empty item becomes "" and an item with a blank, tab or line break is wrapped in
        // double quotes; any other item is copied as it stands.
        const bool quote = item.empty() || item.find_first_of(" \t\n\r") != std::string::npos;
        line += quote ? "\"" + item + "\"" : item;
    }
    return line;
}

bool isLinkKey(std::string_view key)
{
    // The keys WriteShellLink owns: they are removed before its new lines are appended, so a
    // rewrite leaves no stale Exec, Path or TryExec, while every other key survives.
    return key == "Exec" || key == "Path" || key == "TryExec" || key.starts_with("X-Kovex-");
}

std::optional<std::string> readSmallFile(const fs::path& file)
{
    std::error_code ec;
    // file_size fails for a missing file or a folder, so both give nothing, as does any file above
    // maxEntryBytes.
    const auto size = fs::file_size(file, ec);
    if (ec || size > maxEntryBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Replaces `file` through a temporary file in its folder, so a reader sees the old entry or the
// new one, never half of one.
void replaceFile(const fs::path& file, const std::string& text)
{
    // A hidden temporary beside the target keeps the rename within one file system, replacing the
    // file in one step.
    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw EFCreateError("No fue posible escribir " + file.string());
    // mkstemp creates the file readable by its owner only; 0644 makes the entry readable by
    // others. Each failure carries through `written` so the temporary is removed.
    bool written = ::fchmod(fd, 0644) == 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; a write of zero bytes counts as failure so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    // fsync and close run even after a failed write, so the descriptor is always closed, and the
    // content reaches the disk before the name points at it.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw EFCreateError("No fue posible escribir " + file.string());
    }
}

} // namespace

std::string UserShellFolder(int place)
{
    return UserShellFolder(place, WindowsInfo());
}

std::string UserShellFolder(int place, const TWindowsInfo& folders)
{
    if (place < PlaceDesktop || place > PlaceTemplates)
        return {};
    try {
        const std::string& recorded = folderOf(folders, place);
        // A recorded text is expanded and used as it stands; an empty one falls back to the
        // desktop's own folder.
        const fs::path folder = recorded.empty() ? defaultFolder(place) : fs::path(os::expandEnvironment(recorded));
        std::error_code ec;
        // Its error is not checked: the folder test below decides, so an existing folder and a
        // newly made one both pass.
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec))
            return {};
        std::string text = folder.string();
        if (!text.ends_with('/'))
            text += '/';
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

std::string DesktopExec(const std::vector<std::string>& argv)
{
    std::string exec;
    for (const auto& arg : argv) {
        if (!exec.empty())
            exec += ' ';
        exec += quoteExecArgument(arg);
    }
    return exec;
}

// Splits on spaces only; a quoted part may sit inside a larger word. Outside quotes % drops itself
// and the next character unless that is another %. Example: "a b" x%%y %f gives the arguments a b
// and x%y.
std::optional<std::vector<std::string>> ParseDesktopExec(std::string_view exec)
{
    std::vector<std::string> argv;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        bool field = false;
        while (i < exec.size() && exec[i] != ' ') {
            const char c = exec[i++];
            if (c == '"') {
                field = true;
                while (i < exec.size() && exec[i] != '"') {
                    // Inside quotes a backslash makes the next character literal, a double quote
                    // included, and %% is one percent sign, undoing quoteExecArgument.
                    if (exec[i] == '\\' && i + 1 < exec.size())
                        ++i;
                    if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
                        ++i;
                    arg += exec[i++];
                }
                if (i == exec.size())
                    return std::nullopt;   // an unclosed quote
                ++i;
            } else if (c == '%' && i < exec.size()) {
                // "%%" is a percent sign; any other field code stands for nothing here.
                if (exec[i++] == '%')
                    arg += '%';
            } else {
                arg += c;
            }
        }
        // `field` keeps an argument written as "" even though it is empty.
        if (!arg.empty() || field)
            argv.push_back(std::move(arg));
    }
    return argv;
}

void WriteShellLink(const fs::path& file, const ShellLink& link)
{
    desktop::Entry entry;
    // An existing readable entry keeps its name and other keys; otherwise a minimal application
    // entry is started, named after the file's stem.
    if (auto existing = readSmallFile(file))
        entry = desktop::parseEntry(*existing);
    else
        entry.lines = {"[Desktop Entry]", "Type=Application", "Name=" + desktop::escapeValue(file.stem().string())};

    std::vector<std::string> argv{link.target};
    for (auto& item : os::SplitParameters(link.arguments))
        argv.push_back(std::move(item));
    // The quoted Exec text is escaped once more as a string value, since Exec is itself a desktop
    // string.
    std::vector<std::string> lines{"Exec=" + desktop::escapeValue(DesktopExec(argv))};
    if (!link.workingFolder.empty())
        lines.push_back("Path=" + desktop::escapeValue(link.workingFolder));
    lines.push_back(std::string(keyTarget) + "=" + desktop::escapeValue(link.target));
    lines.push_back(std::string(keyArguments) + "=" + desktop::escapeValue(link.arguments));
    lines.push_back(std::string(keyWorkingFolder) + "=" + desktop::escapeValue(link.workingFolder));
    lines.push_back(std::string(keyIconIndex) + "=" + std::to_string(link.iconIndex));
    desktop::replaceKeys(entry, isLinkKey, lines);
    replaceFile(file, desktop::textOf(entry));
}

std::optional<ShellLink> ReadShellLink(const fs::path& file)
{
    const auto text = readSmallFile(file);
    if (!text)
        return std::nullopt;
    const desktop::Entry entry = desktop::parseEntry(*text);
    const auto value = [&](std::string_view key) -> std::optional<std::string> {
        auto raw = desktop::rawValue(entry, key);
        return raw ? std::optional(desktop::unescapeValue(*raw)) : std::nullopt;
    };
    // A missing Type is rejected along with any type other than Application.
    if (value("Type").value_or("") != "Application")
        return std::nullopt;
    ShellLink link;
    if (auto target = value(keyTarget)) {
        link.target = *target;
        link.arguments = value(keyArguments).value_or("");
        link.workingFolder = value(keyWorkingFolder).value_or("");
        const std::string icon = value(keyIconIndex).value_or("0");
        // from_chars leaves iconIndex at 0 for text that is no number and reads a leading number
        // of mixed text, so "7x" gives 7.
        std::from_chars(icon.data(), icon.data() + icon.size(), link.iconIndex);
        return link;
    }
    // An entry without X-Kovex-Target is rebuilt from Exec: the first word is the target and the
    // rest are rejoined into one command line; its icon index stays 0.
    const auto argv = ParseDesktopExec(value("Exec").value_or(""));
    if (!argv || argv->empty())
        return std::nullopt;
    link.target = argv->front();
    link.arguments = commandLineOf({argv->begin() + 1, argv->end()});
    link.workingFolder = value("Path").value_or("");
    return link;
}

void CreateShortcut(const std::string& target, const std::string& arguments, const std::string& workingFolder,
                    int iconIndex, int place, const std::string& name)
{
    fs::path file = name;
    // Only places 1..11 use a shell folder, and a missing folder throws before any file is
    // touched.
    if (place >= PlaceDesktop && place <= PlaceTemplates) {
        const std::string folder = UserShellFolder(place);
        if (folder.empty())
            throw EFCreateError("No fue posible escribir " + name);
        file = fs::path(folder) / name;
    }
    WriteShellLink(file, ShellLink{target, arguments, workingFolder, iconIndex});
}

} // namespace kv
