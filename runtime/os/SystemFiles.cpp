/*
 * Parses text that has already been read from kernel and distribution files: "Key: value" files
 * such as meminfo and cpuinfo, shell-style KEY=value files such as os-release and user-dirs, and a
 * process's stat and status files. readTextFile is the only function here that touches the file
 * system. Every parser takes a string_view, so a caller reads a file once and can hand its text to
 * several parsers. Shared helpers split the text into lines and into words separated by blanks,
 * trim spaces and tabs, and convert numbers strictly. A missing key or a value that does not parse
 * gives nullopt, 0 or an empty string rather than an error.
 */
#include "runtime/os/SystemFiles.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace kv::os::detail {

namespace {

// A trailing carriage return is stripped too, so keys and values from a file with CRLF line ends
// still compare equal. Input that is all blank becomes empty.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Calls `visit(line)` for each line; stops when it returns false.
template <class Visit>
void forEachLine(std::string_view text, Visit visit)
{
    // A final newline produces no trailing empty line, because the remaining text is then empty:
    // "a\nb\n" visits "a" and "b" only. Empty lines in the middle are visited, and empty text
    // visits nothing.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!visit(line))
            return;
        // A last line without a newline was taken whole by substr with npos, so there is nothing
        // left to scan.
        if (end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

// Runs of spaces and tabs count as one separator and no empty words are produced: "  12\t kB"
// gives "12" and "kB".
std::vector<std::string_view> words(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t start = s.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = s.find_first_of(" \t", start);
        // When no blank follows the word, npos as the length takes the rest of the string, and pos
        // becoming npos then ends the loop.
        out.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        pos = end;
    }
    return out;
}

// The whole view must be a number that fits Int: "42" gives 42, while "42kB", "" or a value out of
// range give nullopt.
template <class Int>
std::optional<Int> number(std::string_view s)
{
    Int value{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// "Key: value" files (/proc/meminfo, /proc/cpuinfo): the value of the first line with the key.
std::optional<std::string_view> colonValue(std::string_view text, std::string_view key)
{
    std::optional<std::string_view> found;
    forEachLine(text, [&](std::string_view line) {
        std::size_t colon = line.find(':');
        // The key must match exactly after trimming, so looking up "model" does not match a "model
        // name" line. The first match stops the scan, which in cpuinfo means the first processor's
        // block.
        if (colon != std::string_view::npos && trimmed(line.substr(0, colon)) == key) {
            found = trimmed(line.substr(colon + 1));
            return false;
        }
        return true;
    });
    return found;
}

// "MemTotal:  16384 kB" gives 16384 * 1024 = 16777216 bytes. The unit word is not checked. A
// missing key or a first word that is not a number gives 0.
std::uint64_t kilobytes(std::string_view text, std::string_view key)
{
    auto value = colonValue(text, key);
    if (!value)
        return 0;
    auto parts = words(*value);
    auto kb = parts.empty() ? std::nullopt : number<std::uint64_t>(parts[0]);
    return kb ? *kb * 1024 : 0;
}

// A shell-style value: "double quoted" with backslash escapes, 'single quoted', or bare.
std::string unquoted(std::string_view value)
{
    // Text inside single quotes is taken literally, with no escapes.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
        return std::string(value.substr(1, value.size() - 2));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        std::string out;
        value = value.substr(1, value.size() - 2);
        // A backslash is dropped and the character after it is kept, so "a\"b" becomes a"b. A
        // backslash that is the last character is kept as it is.
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            out += value[i];
        }
        return out;
    }
    // A value with only one quote, or a bare value, is returned as written.
    return std::string(value);
}

std::optional<std::string> assignment(std::string_view text, std::string_view key)
{
    std::optional<std::string> found;
    forEachLine(text, [&](std::string_view line) {
        line = trimmed(line);
        std::size_t eq = line.find('=');
        // The line is trimmed first, so indented comment lines are skipped too. The key must end
        // exactly at '=', so "NAME = x" does not match NAME.
        if (!line.starts_with('#') && eq != std::string_view::npos && line.substr(0, eq) == key)
            found = unquoted(line.substr(eq + 1));
        return true;   // the last assignment wins, as when the shell sources the file
    });
    return found;
}

} // namespace

std::optional<std::string> readTextFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are. The bad() check after copying through rdbuf catches
    // a read error, while an empty file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return content.str();
}

MemoryInfo parseMemInfo(std::string_view text)
{
    MemoryInfo info;
    info.totalBytes = kilobytes(text, "MemTotal");
    // The presence of MemAvailable, not its value, picks the branch: "MemAvailable: 0 kB" gives 0.
    // In the other branch, MemFree 100, Buffers 20 and Cached 30 kB give 150 * 1024 = 153600
    // bytes.
    if (colonValue(text, "MemAvailable"))
        info.availableBytes = kilobytes(text, "MemAvailable");
    else
        info.availableBytes = kilobytes(text, "MemFree") + kilobytes(text, "Buffers") + kilobytes(text, "Cached");
    return info;
}

ProcessorInfo parseCpuInfo(std::string_view text, std::string_view architecture)
{
    // Looks up `alternative` only when `key` is absent, and gives an empty string when neither key
    // is there.
    auto field = [&](std::string_view key, std::string_view alternative) {
        auto value = colonValue(text, key);
        if (!value)
            value = colonValue(text, alternative);
        return std::string(value.value_or(std::string_view()));
    };
    ProcessorInfo info;
    info.name = field("model name", "Hardware");
    // x86 names its fields after the vendor's family, model and stepping; ARM after the
    // architecture, part and revision.
    std::string family = field("cpu family", "CPU architecture");
    std::string model = field("model", "CPU part");
    std::string stepping = field("stepping", "CPU revision");
    info.identifier = std::string(architecture);
    // The suffix is added only when a family was found. A missing model or stepping leaves its
    // word followed by nothing. Example: "x86_64", family 6, model 158, stepping 10 gives "x86_64
    // Family 6 Model 158 Stepping 10".
    if (!family.empty())
        info.identifier += " Family " + family + " Model " + model + " Stepping " + stepping;
    return info;
}

std::optional<std::string> osReleaseValue(std::string_view text, std::string_view key)
{
    return assignment(text, key);
}

std::optional<std::filesystem::path> userDirsValue(std::string_view text, std::string_view key,
                                                   const std::filesystem::path& home)
{
    auto value = assignment(text, key);
    if (!value)
        return std::nullopt;
    constexpr std::string_view homePrefix = "$HOME";
    if (*value == homePrefix)
        return home;
    // The character after "$HOME" must be '/', so "$HOMEX" is refused. relative_path strips the
    // leading slash so that operator/ appends to home instead of replacing it: "$HOME/Music" with
    // home "/home/u" gives "/home/u/Music".
    if (value->starts_with(homePrefix) && (*value)[homePrefix.size()] == '/')
        return home / std::filesystem::path(value->substr(homePrefix.size())).relative_path();
    if (value->starts_with('/'))
        return std::filesystem::path(*value);
    // Relative values and values built on other variables give nothing.
    return std::nullopt;
}

std::optional<int> statSessionId(std::string_view stat)
{
    // The command name in parentheses may itself hold spaces and parentheses: skip to the last one.
    std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    // For "7 (a) b) S 1 7 7 ...", the last ')' is the one after b, and the words after it are S,
    // 1, 7, 7. Index 3 is the session.
    auto fields = words(stat.substr(close + 1));   // state, ppid, pgrp, session, ...
    if (fields.size() < 4)
        return std::nullopt;
    return number<int>(fields[3]);
}

std::optional<unsigned> statusEffectiveUid(std::string_view status)
{
    auto value = colonValue(status, "Uid");
    if (!value)
        return std::nullopt;
    // A Uid line that lists fewer than two ids gives nullopt, as does a second id that is not a
    // number.
    auto ids = words(*value);   // real, effective, saved, file system
    if (ids.size() < 2)
        return std::nullopt;
    return number<unsigned>(ids[1]);
}

} // namespace kv::os::detail
