/*
 * Builds the platform menu adapter over a new log-on session, and supplies the small text helpers
 * used with modules and menus: which module numbers get a list entry, caption text without "&",
 * process numbers read from text, and the quoted path of a menu node.
 */
#include "launcher/core/MenuPlatformAdapter.h"

#include "launcher/core/MenuAdapterTalvo.h"
#include "platform/logon/MakeLogOnServer.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

namespace kv::launcher {

std::shared_ptr<IMenuPlatformAdapter> CreateMenuPlatformAdapter(std::string programFileName, std::int32_t ownerWindow,
                                                                 std::string programTitle,
                                                                 TLogueo::LogOnFactory factory)
{
    // An empty factory is replaced here, so the session always gets a maker of the log-on server.
    if (!factory) factory = logon::MakeLogOnServer;
    return std::make_shared<TMenuAdapterTalvo>(std::make_unique<TLogueo>(
        std::move(programFileName), ownerWindow, std::move(programTitle), std::move(factory)));
}

bool IsModuleShown(std::int32_t value)
{
    // Only the six values listed give false; every other value, negatives included, gives true.
    switch (value) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 25:
    case -9949:
        return false;
    default:
        return true;
    }
}

std::string RemoveAmpersands(std::string_view text)
{
    std::string out;
    // The result is never longer than the input, so one reservation is enough.
    out.reserve(text.size());
    for (char c : text)
        if (c != '&') out.push_back(c);
    return out;
}

std::int32_t ProcessNumberOf(std::string_view text)
{
    // The text is trimmed before conversion, so surrounding spaces still give the number, while
    // blank or non-numeric text gives 0.
    return StrToIntDef(kv::text::trim(text), 0);
}

void NodePathText(const IMenuNode& node, char separator, std::string_view quote, std::string& text, bool includeNode,
                  std::string_view prefix)
{
    auto wrapped = [&](std::string_view part) {
        std::string out(quote);
        out += part;
        out += quote;
        return out;
    };
    auto putInFront = [&](std::string& path, std::string_view part) {
        // The first part stands alone, and later parts go in front with the separator, so walking
        // upward builds the path root-first.
        path = path.empty() ? wrapped(part) : wrapped(part) + separator + path;
    };

    // Example with separator '/', quote "'", and node C under B under root A, with includeNode:
    // "'C'", then "'B'/'C'", then "'A'/'B'/'C'"; a prefix P makes it "'P'/'A'/'B'/'C'".
    std::string path = includeNode ? wrapped(node.Text()) : std::string();
    for (const IMenuNode* parent = node.Parent(); parent; parent = parent->Parent())
        putInFront(path, parent->Text());
    if (!prefix.empty()) putInFront(path, prefix);
    // `text` is overwritten, not appended to. Without includeNode the example gives "'C'
    // ('A'/'B')", and a root node with no prefix gives "'C' ()".
    text = includeNode ? path : wrapped(node.Text()) + " (" + path + ")";
}

} // namespace kv::launcher
