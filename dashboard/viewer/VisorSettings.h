#pragma once
// The viewer's per-user settings file "DefConIM.ini". Every read sees the file as it is now; a
// file that is missing or cannot be read gives the defaults.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv::dashboard {

inline constexpr std::string_view kVisorSettingsFileName = "DefConIM.ini";
inline constexpr int kDefaultRefreshMinutes = 10;
inline constexpr int kDefaultFontSize = 10;

class VisorSettings {
public:
    explicit VisorSettings(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    // "TIEMPOREFRESH": 10 when missing, unreadable or not above zero.
    int refreshMinutes() const;
    // "ARCHIVOPLANTILLA" as written ("\" taken as "/"); empty when not set.
    std::string templateFile() const;
    // "MUESTRASOLOEMPRESAACTIVA" is anything but "N".
    bool onlyActiveCompany() const;
    // The hidden indicators ("board\panel\code") of "INDICADORESFILTRADOS_" + the company in upper
    // case, or of "INDICADORESFILTRADOS_" alone when every company is shown.
    std::vector<std::string> hiddenIndicators(std::string_view company) const;
    // "TAMALETRA" of "VISORMENU": 10 when missing, unreadable or not above zero.
    int fontSize() const;
    // Writes "TAMALETRA"; a failure is ignored (the size still applies to this session).
    void writeFontSize(int size) const;

private:
    std::filesystem::path file_;
};

} // namespace kv::dashboard
