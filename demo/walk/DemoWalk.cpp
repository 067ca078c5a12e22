/*
 * Holds the helpers both sign-on walks share: printing a walk line, producing the enciphered demo
 * password, joining and masking text for display, wording error results, and placing the server's
 * name and message catalogue on this computer. Clear passwords and the session server's name come
 * from the parsed demo seed through SeedCell, which parses and scans the seed afresh on each call.
 * PrepareServerFiles asks the system-information gateway for the installation's server folder, so
 * that service must be serving the installation first.
 */
#include "demo/walk/DemoWalk.h"

#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/SeedSource.h"
#include "platform/crypto/EncryptText.h"
#include "platform/result/TVarResult.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Exceptions.h"
#include "runtime/ini/IniFile.h"
#include "runtime/os/InstallFolders.h"
#include "runtime/os/Os.h"
#include "runtime/text/Text.h"
#include "server/objects/ClientDescriptor.h"
#include "server/objects/ObjectSettings.h"
#include "server/system/Descriptor.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <vector>

namespace kv::demo {
namespace {

// The cell `column` of the first row of the seed's `table` whose `key` cell is `keyValue`, as the
// seed writes it (a password in clear); empty when there is none.
std::string SeedCell(std::string_view table, std::string_view key, std::string_view keyValue, std::string_view column)
{
    // Tables are scanned in seed order; the first table of that name lacking either column ends
    // the search empty, and one with no matching row lets the search go on to later tables.
    for (const SeedTable& rows : ParseSeed(DemoSeedSource())) {
        if (rows.name != table) continue;
        const auto at = [&](std::string_view name) {
            // The column's index, or the column count when absent, which the check below treats as
            // missing.
            return std::find(rows.columns.begin(), rows.columns.end(), name) - rows.columns.begin();
        };
        const auto keyAt = at(key), columnAt = at(column);
        if (keyAt == std::ssize(rows.columns) || columnAt == std::ssize(rows.columns)) return {};
        for (const auto& row : rows.rows)
            if (row[keyAt].text == keyValue) return row[columnAt].text;
    }
    return {};
}

} // namespace

void Say(const std::string& what, const std::string& value)
{
    std::cout << "  " << what << ": " << value << '\n';
}

std::string EncipheredDemoPassword()
{
    const auto given = os::environmentVariable("KOVEX_DEMO_PASSWORD");
    // The seed's clear password for DemoUser is read only when the environment gives none.
    const std::string clear = given ? *given : SeedCell("Usuario", "NombreUsuario", DemoUser, "Clave");
    return EncryptText(clear, KV_DEMO_DICTIONARY_KEY);
}

std::string Joined(const std::vector<std::string>& items, std::size_t shown)
{
    std::string text;
    // Example: items {a, b, c} with shown 2 give "a, b, ..."; shown 0 with one item gives ", ...".
    for (std::size_t i = 0; i < std::min(shown, items.size()); ++i) text += (i ? ", " : "") + items[i];
    return items.size() > shown ? text + ", ..." : text;
}

std::string MaskedClientDescriptor(const std::string& descriptor)
{
    // Installation and server are trimmed and shown whole; only the user and company descriptors
    // are masked.
    const objects::DescriptorParts parts = objects::SplitClientDescriptor(descriptor);
    return text::trim(parts.installation) + " " + text::trim(parts.server) + " " +
           system::MaskDescriptor(parts.userDescriptor) + " " + system::MaskDescriptor(parts.companyDescriptor);
}

std::string ResultMessage(const Variant& value)
{
    const auto result = TVarResult::VResultToVarResult(value);
    std::string message = result->Message;
    // Message "A" with native "B" gives "A - B (Comp.Method, 1136)"; an empty or repeated native
    // is dropped, and an empty Message leaves the native alone without the separator.
    if (!result->NativeMessage.empty() && result->NativeMessage != message)
        message += (message.empty() ? "" : " - ") + result->NativeMessage;
    return message + " (" + result->Component + "." + result->Method + ", " + std::to_string(result->ErrorCode) + ")";
}

void PrepareServerFiles(const std::string& installation)
{
    IniFile services(objects::ObjectSettingsPath());
    // A blank or whitespace-only name counts as unset and is filled from the seed's Server row
    // whose ComponentesMTS is "S".
    if (text::trim(services.readString("Vostrel", "ComputerName", "")).empty())
        services.writeString("Vostrel", "ComputerName", SeedCell("Server", "ComponentesMTS", "S", "NombreServer"));
    Say("Servidor de sesiones", objects::ComputerName() + " (" + services.path().string() + ")");

    const std::filesystem::path folder =
        sysinfo::TKvSysInfoGateWay::SysServerNewInstance(installation)->ServerSystemDir();
    if (!os::MakeFolders(folder))   // 0755 whatever the umask
        throw Exception("No se pudo crear la carpeta " + folder.string());
    // skip_existing makes a catalogue already there stay untouched, so repeated runs pass this
    // step.
    std::filesystem::copy_file(KV_DEMO_CATALOGUE, folder / "talvo_msg.atg",
                               std::filesystem::copy_options::skip_existing);
    Say("Catálogo de mensajes", (folder / "talvo_msg.atg").string());
}

} // namespace kv::demo
