/*
 * Reads and writes the viewer's per-user settings file through IniFile. Every getter loads the
 * whole file anew, so a value written by another program shows on the next call. A file that
 * cannot be loaded gives an empty document, whose reads return the defaults passed in.
 */
#include "dashboard/viewer/VisorSettings.h"

#include "runtime/ini/IniFile.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <exception>

namespace kv::dashboard {

namespace {

constexpr std::string_view kMenuSection = "CONFIGURACIONVISORMENU";
constexpr std::string_view kFontSection = "VISORMENU";
constexpr std::string_view kHiddenSectionPrefix = "INDICADORESFILTRADOS_";

// The whole file once, or an empty document when it cannot be read.
IniDocument load(const std::filesystem::path& file)
{
    try {
        return IniFile(file).load();
    } catch (const std::exception&) {
        return {};
    }
}

// For example, TIEMPOREFRESH=0 or -5 gives 10, the same as a missing key.
int positiveOr(int value, int fallback) { return value > 0 ? value : fallback; }

} // namespace

int VisorSettings::refreshMinutes() const
{
    return positiveOr(load(file_).readInteger(kMenuSection, "TIEMPOREFRESH", kDefaultRefreshMinutes), kDefaultRefreshMinutes);
}

std::string VisorSettings::templateFile() const
{
    std::string path = load(file_).readString(kMenuSection, "ARCHIVOPLANTILLA", "");
    // Turns a Windows-style path written in the file into one whose separators std::filesystem
    // splits on here as well.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool VisorSettings::onlyActiveCompany() const
{
    // A missing key reads as "", which is not "N", so all companies but the active one are hidden
    // by default.
    return load(file_).readString(kMenuSection, "MUESTRASOLOEMPRESAACTIVA", "") != "N";
}

std::vector<std::string> VisorSettings::hiddenIndicators(std::string_view company) const
{
    const IniDocument ini = load(file_);
    // With company "acme" and only the active company shown, the section is
    // "INDICADORESFILTRADOS_ACME". This loads the file a second time, inside onlyActiveCompany.
    const std::string section = std::string(kHiddenSectionPrefix) + (onlyActiveCompany() ? text::upper(company) : "");
    // A count larger than the section's lines can only name keys that are not there.
    const int count = std::min<int>(ini.readInteger(section, "Count", 0), int(ini.keys(section).size()));
    std::vector<std::string> hidden;
    for (int i = 0; i < count; ++i) hidden.push_back(ini.readString(section, std::to_string(i), ""));
    return hidden;
}

int VisorSettings::fontSize() const
{
    return positiveOr(load(file_).readInteger(kFontSection, "TAMALETRA", kDefaultFontSize), kDefaultFontSize);
}

void VisorSettings::writeFontSize(int size) const
{
    try {
        // Writes only this one key; the file's other sections are left to IniFile.
        IniFile(file_).writeInteger(kFontSection, "TAMALETRA", size);
    } catch (const std::exception&) {
        // the new size still applies to this session
    }
}

} // namespace kv::dashboard
