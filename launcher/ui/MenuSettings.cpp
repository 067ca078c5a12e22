/*
 * Reads and writes one user's launcher settings through IniFile. The constructor builds four paths
 * from the working folder and a checked user name, and holds no other state: each read or write
 * opens its ini file anew. The module order is stored as comma-separated text, and
 * ParseModuleOrder and ModuleOrderText convert it to and from the platform's numbers; the built-in
 * order also passes through that text. The static layout members take a file path, decode base64
 * window state or "<area>,<visible>" bar entries, and skip whatever does not parse.
 */
#include "launcher/ui/MenuSettings.h"

#include "runtime/ini/IniFile.h"

#include <charconv>
#include <system_error>

namespace kv::launcher {

namespace {

constexpr const char* Section = "Menu";
constexpr const char* FirstRunKey = "MenuNuevoInicializado.9";
constexpr const char* BarsKey = "MenuBars.1";
constexpr const char* LayoutSection = "Layout";
constexpr const char* LayoutKey = "State";
// The docks' and bars' state is a few kilobytes; anything far larger is no state of ours.
constexpr std::size_t MaxLayoutText = 1 << 20;
// The other platform numbers its modules 10000 lower than the stored (and built-in) numbers.
constexpr std::int32_t OtherPlatformOffset = 10000;

// Kept in stored numbering: off the talvo platform each number is read 10000 lower, so 10001 gives
// 1.
const std::vector<std::int32_t> StoredModuleOrder = {10001, 10023, 10014, 10002, 10003, 10013, 10004, 10005, 10006,
                                                     6,     10007, 8,     10008, 9,     10009, 11,    10010, 10011,
                                                     10012, 10015, 10016, 10017, 10018, 10019, 10020, 10021, 10024};

// The separator set is built with an explicit length so that its NUL counts. Any "..", even inside
// "a..b", refuses the name.
bool IsPlainNamePart(const std::string& name)
{
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name.find("..") == std::string::npos;
}

// Errors are dropped, so a missing file is no failure. A file that cannot be removed stays, and
// the caller still sets its reset mark.
void RemoveFile(const std::filesystem::path& file)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

} // namespace

// Going through the stored text gives the built-in order the same platform offset as a value read
// from the file.
std::vector<std::int32_t> BuiltInModuleOrder(bool talvoPlatform)
{
    return ParseModuleOrder(ModuleOrderText(StoredModuleOrder, true), talvoPlatform);
}

std::vector<std::int32_t> ParseModuleOrder(const std::string& text, bool talvoPlatform)
{
    std::vector<std::int32_t> order;
    std::size_t at = 0;
    while (at < text.size()) {
        // Each piece runs up to the next separator or the text's end. Repeated separators give
        // empty pieces, which are skipped. For example, "10001,,10023" off the talvo platform
        // yields {1, 23}.
        const std::size_t end = std::min(text.find_first_of(", \t\r\n", at), text.size());
        std::int32_t number = 0;
        const char* first = text.data() + at;
        const char* last = text.data() + end;
        // The piece must parse whole, so "12x" is skipped rather than read as 12.
        if (end > at && std::from_chars(first, last, number).ptr == last)
            order.push_back(talvoPlatform ? number : number - OtherPlatformOffset);
        at = end + 1;
    }
    return order;
}

std::string ModuleOrderText(const std::vector<std::int32_t>& order, bool talvoPlatform)
{
    std::string text;
    for (const std::int32_t number : order) {
        if (!text.empty()) text += ',';
        text += std::to_string(talvoPlatform ? number : number + OtherPlatformOffset);
    }
    return text;
}

MenuSettings::MenuSettings(std::filesystem::path workingDir, const std::string& userName)
{
    // The name is checked before any path is built, so a refused name touches no file.
    if (!IsPlainNamePart(userName))
        throw EMenuSettings("El nombre de usuario \"" + userName +
                            "\" no puede formar el nombre de un archivo de configuración");
    const std::string stem = "menu_" + userName;
    settingsFile_ = workingDir / (stem + ".ini");
    dockFile_ = workingDir / (stem + "_dock.ini");
    barsFile_ = workingDir / (stem + "_bars.ini");
    mainLockFile_ = workingDir / (stem + "_main.lock");
}

bool MenuSettings::FirstRunDone() const
{
    // A missing file or key reads as false, so the reset runs.
    return IniFile(settingsFile_).readBool(Section, FirstRunKey, false);
}

bool MenuSettings::BarsResetDone() const
{
    return IniFile(settingsFile_).readBool(Section, BarsKey, false);
}

void MenuSettings::ResetForFirstRun() const
{
    // Only this user's own files: a mask "menu_<user>*.ini" would also take another user's whose name
    // starts with this one ("menu_anabel.ini" for "ana").
    for (const auto* file : {&settingsFile_, &dockFile_, &barsFile_}) RemoveFile(*file);
    // The mark is written after the removals, so it lands in a fresh settings file instead of
    // being deleted with the old one.
    IniFile(settingsFile_).writeBool(Section, FirstRunKey, true);
}

void MenuSettings::ResetBarLayout() const
{
    RemoveFile(barsFile_);
    IniFile(settingsFile_).writeBool(Section, BarsKey, true);
}

std::vector<std::int32_t> MenuSettings::ReadModuleOrder(bool talvoPlatform) const
{
    // The default is the built-in order's text, so a missing key parses exactly as
    // BuiltInModuleOrder does.
    const std::string text =
        IniFile(settingsFile_).readString(Section, "CurrentModulesOrder", ModuleOrderText(StoredModuleOrder, true));
    return ParseModuleOrder(text, talvoPlatform);
}

MenuWindowSettings MenuSettings::Read(const MenuWindowSettings& current, int screenWidth, bool talvoPlatform) const
{
    const IniFile file(settingsFile_);
    MenuWindowSettings values = current;
    // The state is read first because it decides whether the position keys are read. A maximised
    // state keeps `current`'s position.
    values.state = MenuWindowState(file.readInteger(Section, "WindowState", int(current.state)));
    if (values.state != MenuWindowState::Maximized) {
        values.left = file.readInteger(Section, "WLeft", current.left);
        values.top = file.readInteger(Section, "WTop", current.top);
        values.width = file.readInteger(Section, "WWidth", current.width);
        values.height = file.readInteger(Section, "WHeight", current.height);
    }
    values.lockedPanels = file.readBool(Section, "LockedPanels", current.lockedPanels);
    // Unlike the other keys, these two defaults ignore `current`: the title panel depends on the
    // screen width, and the text size falls back to 8.
    values.showTitlePanel = file.readBool(Section, "VerPanelTitulo", screenWidth > 800);
    values.fontSize = file.readInteger(Section, "FontSize", 8);
    values.moduleOrder = ReadModuleOrder(talvoPlatform);
    return values;
}

void MenuSettings::Write(const MenuWindowSettings& values, bool talvoPlatform) const
{
    IniFile file(settingsFile_);
    file.writeInteger(Section, "WLeft", values.left);
    file.writeInteger(Section, "WTop", values.top);
    file.writeInteger(Section, "WWidth", values.width);
    file.writeInteger(Section, "WHeight", values.height);
    file.writeInteger(Section, "WindowState", int(values.state));
    file.writeBool(Section, "LockedPanels", values.lockedPanels);
    file.writeBool(Section, "VerPanelTitulo", values.showTitlePanel);
    // The order is written in stored numbering, so {1, 23} off the talvo platform is written as
    // "10001,10023".
    file.writeString(Section, "CurrentModulesOrder", ModuleOrderText(values.moduleOrder, talvoPlatform));
    file.writeInteger(Section, "FontSize", values.fontSize);
}

std::optional<QByteArray> MenuSettings::ReadLayout(const std::filesystem::path& file)
{
    const IniFile ini(file);
    if (!ini.exists()) return std::nullopt;
    const std::string text = ini.readString(LayoutSection, LayoutKey, "");
    // An empty value or one over 1 MiB counts as missing. Aborting on decoding errors turns any
    // bad character into nothing, not into partly decoded bytes.
    if (text.empty() || text.size() > MaxLayoutText) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

void MenuSettings::WriteLayout(const std::filesystem::path& file, const QByteArray& state)
{
    IniFile(file).writeString(LayoutSection, LayoutKey, state.toBase64().toStdString());
}

std::vector<MenuSettings::BarPlacement> MenuSettings::ReadBarLayout(const std::filesystem::path& file)
{
    std::vector<BarPlacement> bars;
    for (const auto& [name, value] : IniFile(file).sectionValues("Bars")) {
        const auto comma = value.find(',');
        // An entry needs a name and a comma. The area must be exactly the digits before the first
        // comma, and the rest must be "0" or "1". So "2,1" reads as area 2, visible, while "2,yes"
        // is skipped.
        if (name.empty() || comma == std::string::npos) continue;
        int area = 0;
        const char* last = value.data() + comma;
        if (std::from_chars(value.data(), last, area).ptr != last) continue;
        const std::string visible = value.substr(comma + 1);
        if (visible != "0" && visible != "1") continue;
        bars.push_back({name, area, visible == "1"});
    }
    return bars;
}

void MenuSettings::WriteBarLayout(const std::filesystem::path& file, const std::vector<BarPlacement>& bars)
{
    IniFile ini(file);
    // Only the listed bars' keys are written. A key for a bar not in the list keeps its old value.
    for (const auto& bar : bars)
        ini.writeString("Bars", bar.name, std::to_string(bar.area) + (bar.visible ? ",1" : ",0"));
}

std::string FileUserName(const std::string& userName)
{
    // Only the part after the last backslash is kept, so "A\B\ana" gives "ana". A name with no
    // backslash is returned as it is.
    const std::size_t slash = userName.rfind('\\');
    return slash == std::string::npos ? userName : userName.substr(slash + 1);
}

} // namespace kv::launcher
