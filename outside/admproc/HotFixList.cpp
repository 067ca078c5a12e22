/*
 * Parses the hot-fix text into records and lays them out as aligned text. ReadHotFixes checks the
 * size, reads the whole file and hands it to ParseHotFixes. That function skips blank and # lines
 * and passes the rest to parseLine. HotFixText pads the number column to its widest entry and
 * shows each date through shownDate.
 */
#include "outside/admproc/HotFixList.h"

#include "runtime/text/Text.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace kv::admproc {

namespace fs = std::filesystem;

namespace {

const std::regex kDate("([0-9]{4})-([0-9]{2})-([0-9]{2})");

// Code points, not bytes, so descriptions and numbers with accents keep the columns straight.
std::size_t widthOf(std::string_view text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "HF-Ñ-0002" is 10 bytes
    // but has width 9.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(std::string_view text, std::size_t width)
{
    std::string out(text);
    out.append(width > widthOf(text) ? width - widthOf(text) : 0, ' ');
    return out;
}

std::string shownDate(const std::string& date)
{
    std::smatch parts;
    // The match is not checked here because parseLine has already required the date to match
    // kDate.
    std::regex_match(date, parts, kDate);
    return parts[3].str() + "/" + parts[2].str() + "/" + parts[1].str();
}

HotFix parseLine(const std::string& line, std::size_t number)
{
    std::vector<std::string> fields;
    // The loop splits at the first two bars only, so later bars stay in the description; a line
    // with one bar gives two fields and is refused.
    std::size_t from = 0;
    for (std::size_t bar; (bar = line.find('|', from)) != std::string::npos && fields.size() < 2; from = bar + 1)
        fields.push_back(text::trim(line.substr(from, bar - from)));
    fields.push_back(text::trim(line.substr(from)));
    if (fields.size() != 3 || fields[0].empty() || !std::regex_match(fields[1], kDate))
        throw EHotFixList("línea " + std::to_string(number) + " mal formada: se espera NÚMERO | AAAA-MM-DD | DESCRIPCIÓN");
    return {fields[0], fields[1], fields[2]};
}

} // namespace

std::vector<HotFix> ParseHotFixes(std::string_view text)
{
    std::vector<HotFix> fixes;
    std::istringstream lines{std::string(text)};
    std::string line;
    // number counts every line, skipped ones included, so an error names the line as it stands in
    // the file.
    for (std::size_t number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = text::trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        fixes.push_back(parseLine(line, number));
    }
    return fixes;
}

std::vector<HotFix> ReadHotFixes(const fs::path& file)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // Any error from file_size is reported as the file missing, naming the file only.
    if (error) throw EHotFixList("no existe " + file.filename().string());
    if (size > MaxHotFixFileBytes) throw EHotFixList(file.filename().string() + " supera el tamaño admitido");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EHotFixList("no se pudo leer " + file.filename().string());
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
        throw EHotFixList("no se pudo leer " + file.filename().string());
    return ParseHotFixes(text);
}

std::string HotFixText(const std::vector<HotFix>& fixes)
{
    if (fixes.empty()) return {};
    const std::string numberTitle = "HotFix";
    std::size_t width = widthOf(numberTitle);
    for (const HotFix& fix : fixes) width = std::max(width, widthOf(fix.number));
    // "Fecha" is padded to 10, the width of DD/MM/YYYY; with a number width of 9, the heading is
    // HotFix, three pad spaces and then the two separator spaces.
    std::string text = padded(numberTitle, width) + "  " + padded("Fecha", 10) + "  Descripción\r\n";
    for (const HotFix& fix : fixes)
        text += padded(fix.number, width) + "  " + shownDate(fix.date) + "  " + fix.description + "\r\n";
    return text;
}

} // namespace kv::admproc
