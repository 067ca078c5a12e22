// The text form of a hive: REGEDIT4 style, one value per line (README.md).

#include "runtime/registry/HiveFile.h"

#include "runtime/text/Text.h"

#include <cstdio>
#include <utility>

namespace kv::hive {

namespace {

constexpr std::string_view kSignature = "REGEDIT4";
constexpr std::string_view kSignature5 = "Windows Registry Editor Version 5.00";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool consumePrefix(std::string_view& s, std::string_view prefix)
{
    if (s.size() < prefix.size() || !text::asciiEqualsIgnoreCase(s.substr(0, prefix.size()), prefix))
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

void skipBlanks(std::string_view s, std::size_t& pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
}

// A quoted text starting at s[pos]; only \\ and \" are escapes, any other backslash stands for itself.
std::optional<std::string> readQuoted(std::string_view s, std::size_t& pos)
{
    if (pos >= s.size() || s[pos] != '"')
        return std::nullopt;
    std::string out;
    ++pos;
    while (pos < s.size()) {
        char c = s[pos++];
        if (c == '"')
            return out;
        if (c == '\\' && pos < s.size() && (s[pos] == '\\' || s[pos] == '"'))
            c = s[pos++];
        out += c;
    }
    return std::nullopt;
}

// The whole of `data` is one quoted text.
std::optional<std::string> quotedOnly(std::string_view data)
{
    std::size_t pos = 0;
    auto text = readQuoted(data, pos);
    return text && pos == data.size() ? text : std::nullopt;
}

std::optional<std::uint32_t> readDword(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t number = 0;
    for (char c : digits) {
        int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        number = number << 4 | std::uint32_t(d);
    }
    return number;
}

std::optional<std::vector<std::uint8_t>> readHexList(std::string_view list)
{
    std::vector<std::uint8_t> bytes;
    if (text::trim(list).empty())
        return bytes;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = list.find(',', start);
        std::string byte = text::trim(list.substr(start, end == std::string_view::npos ? end : end - start));
        if (byte.empty() || byte.size() > 2)
            return std::nullopt;
        int high = byte.size() == 2 ? hexDigit(byte[0]) : 0;
        int low = hexDigit(byte.back());
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(std::uint8_t(high << 4 | low));
        if (end == std::string_view::npos)
            return bytes;
        start = end + 1;
    }
}

bool readData(std::string_view data, Value& value)
{
    if (data.starts_with('"')) {
        auto text = quotedOnly(data);
        value.kind = RegistryValueKind::String;
        value.text = text.value_or(std::string());
        return text.has_value();
    }
    if (consumePrefix(data, "expand:")) {
        auto text = quotedOnly(data);
        value.kind = RegistryValueKind::ExpandString;
        value.text = text.value_or(std::string());
        return text.has_value();
    }
    if (consumePrefix(data, "dword:")) {
        auto number = readDword(data);
        value.kind = RegistryValueKind::Integer;
        value.number = number.value_or(0);
        return number.has_value();
    }
    if (consumePrefix(data, "hex:")) {
        auto bytes = readHexList(data);
        value.kind = RegistryValueKind::Binary;
        value.bytes = bytes.value_or(std::vector<std::uint8_t>());
        return bytes.has_value();
    }
    return false;
}

// `@=data` or `"name"=data`; nothing when the line is anything else.
std::optional<Value> readValueLine(std::string_view line)
{
    Value value;
    std::size_t pos = 0;
    if (line.starts_with('@')) {
        pos = 1;
    } else {
        auto name = readQuoted(line, pos);
        if (!name || characterCount(*name) > kMaxValueNameLength)
            return std::nullopt;
        value.name = std::move(*name);
    }
    skipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    ++pos;
    skipBlanks(line, pos);
    if (!readData(line.substr(pos), value))
        return std::nullopt;
    return value;
}

// "[...]" with the hive's root name first (optional on reading); nothing for other lines and for
// headers whose path cannot be a key.
std::optional<std::optional<std::vector<std::string>>> readHeader(std::string_view line, std::string_view rootName)
{
    if (!line.starts_with('[') || !line.ends_with(']'))
        return std::nullopt;   // not a header
    std::string_view inside = line.substr(1, line.size() - 2);
    auto path = inside.empty() || inside == "\\" ? std::nullopt : splitKeyPath(inside);
    if (path && !path->empty() && text::equalsIgnoreCase(path->front(), rootName))
        path->erase(path->begin());
    return path;   // a header, readable or not
}

void appendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void appendValue(std::string& out, const Value& value)
{
    if (value.name.empty())
        out += '@';
    else
        appendQuoted(out, value.name);
    out += '=';
    switch (value.kind) {
    case RegistryValueKind::ExpandString:
        out += "expand:";
        [[fallthrough]];
    case RegistryValueKind::String:
    case RegistryValueKind::None:
        appendQuoted(out, value.text);
        break;
    case RegistryValueKind::Integer: {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", unsigned(value.number));
        out += digits;
        break;
    }
    case RegistryValueKind::Binary: {
        out += "hex:";
        static constexpr char kHex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < value.bytes.size(); ++i) {
            if (i > 0)
                out += ',';
            out += kHex[value.bytes[i] >> 4];
            out += kHex[value.bytes[i] & 0xF];
        }
        break;
    }
    }
    out += '\n';
}

// Depth first, each key after its parent; the root only when it holds something.
void appendKey(std::string& out, const Key& key, const std::string& path, bool isRoot)
{
    if (!isRoot || !key.values.empty() || !key.keptLines.empty()) {
        out += '[' + path + "]\n";
        for (const Value& value : key.values)
            appendValue(out, value);
        for (const std::string& line : key.keptLines)
            out += line + '\n';
        out += '\n';
    }
    for (const Key& subkey : key.subkeys)
        appendKey(out, subkey, path + '\\' + subkey.name, false);
}

} // namespace

// Line by line: a header makes its key current (creating it and its parents), a value line sets a
// value of the current key (the first line of a name wins). Everything else, and every line after a
// header that cannot be read, is kept verbatim where it stands so that writing it back keeps it.
HiveDocument parseHive(std::string_view content, std::string_view rootName)
{
    HiveDocument doc;
    Key* current = nullptr;                       // valid until the next header: only headers add keys
    std::vector<std::string>* kept = &doc.preamble;
    bool first = true;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        std::string_view raw = content.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? content.size() : end + 1;
        while (raw.ends_with('\r'))   // all of them: lines are written back with LF alone
            raw.remove_suffix(1);
        std::string line = text::trim(raw);
        if (line.empty())
            continue;
        if (std::exchange(first, false) && (line == kSignature || line == kSignature5))
            continue;
        if (auto header = readHeader(line, rootName)) {
            if (*header) {
                current = &doc.create(**header);
                kept = &current->keptLines;
                continue;
            }
            current = nullptr;   // the lines under an unreadable header belong to no key
        } else if (current) {
            if (auto value = readValueLine(line)) {
                if (!current->value(value->name))
                    current->values.push_back(std::move(*value));
                continue;
            }
        }
        kept->emplace_back(raw);
    }
    return doc;
}

std::string serializeHive(const HiveDocument& doc, std::string_view rootName)
{
    std::string out(kSignature);
    out += '\n';
    for (const std::string& line : doc.preamble)
        out += line + '\n';
    out += '\n';
    appendKey(out, doc.root, std::string(rootName), true);
    return out;
}

} // namespace kv::hive
