// Help of a menu item: its context in the module's help file, or another help file (and context)
// that "menuhelp.lst" names for the item's process.

#include "launcher/core/MenuAdapterTalvo.h"

#include "platform/log/TLogFile.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/ini/IniFile.h"
#include "runtime/text/Text.h"

#include <filesystem>

namespace kv::launcher {

namespace {

constexpr const char* HelpListFile = "menuhelp.lst";
constexpr const char* HelpListSection = "additional_files";

// The file name with its extension (if any) replaced by ".chm".
std::string HelpFileName(const std::string& name)
{
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? name.substr(0, dot) : name) + ".chm";
}

} // namespace

std::int32_t ModuleHelpContext(std::int32_t moduleNumber, std::int32_t helpContext)
{
    // Only the low byte of the module's own number is compared, as the help files always did.
    const auto module = static_cast<std::uint8_t>(moduleNumber - 10000);
    const bool kept = (module == 11 && (helpContext == 830 || helpContext == 831 || helpContext == 840 ||
                                        helpContext == 841)) ||
                      ((module == 3 || module == 13) && helpContext == 822) || (module == 21 && helpContext == 818);
    if (!kept && helpContext >= 800 && helpContext <= 899) return helpContext - 800;
    return helpContext;
}

void TMenuAdapterTalvo::GetItemHelp(std::int32_t moduleNumber, std::int32_t processNumber, std::int32_t& helpContext,
                                    std::string& helpFile)
{
    try {
        helpContext = ModuleHelpContext(moduleNumber, helpContext);
        std::string systemDir = GetSystemDir();
        if (!systemDir.empty() && systemDir.back() != '/') systemDir += '/';
        const IniFile list(systemDir + HelpListFile);
        if (!list.exists()) return;
        const auto value = list.load().value(HelpListSection, IntToStr(std::int64_t(processNumber) - 10000));
        if (!value) return;
        std::string name = *value;
        const std::size_t comma = value->find(',');
        if (comma != std::string::npos) {
            name = kv::text::trim(value->substr(0, comma));
            const std::string context = kv::text::trim(value->substr(comma + 1));
            helpContext = StrToIntDef(context, 1);
        }
        helpFile = systemDir + HelpFileName(name);
    } catch (const std::exception& error) {
        LogFile().WriteException(ltFail, "TMenuAdapterTalvo.GetItemHelp", error);
    }
}

} // namespace kv::launcher
