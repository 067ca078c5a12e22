#include "launcher/core/TLogueoDesktop.h"

#include "platform/app/TKvApplication.h"
#include "runtime/os/ShellExecute.h"
#include "runtime/text/Text.h"

#include <array>
#include <iostream>
#include <map>
#include <mutex>
#include <vector>

namespace kv::launcher {

namespace {

Desktop& currentDesktop()
{
    // Built on the first call only, so a ScopedDesktop made before any desktop() call still saves
    // the system edges as the set to restore.
    static Desktop instance = systemDesktop();
    return instance;
}

std::int32_t standardErrorBox(std::int32_t, const std::string& text, const std::string& caption, std::int32_t flags)
{
    // One line per box: the text's own line breaks would make it look like several boxes.
    std::cerr << text::singleLine(caption) << ": " << text::singleLine(text) << std::endl;
    // No one can press a button here, so the box answers the button it would give by default.
    return DefaultButton(flags);
}

} // namespace

Desktop systemDesktop()
{
    Desktop d;
    d.shellExecute = [](std::intptr_t owner, std::string_view verb, std::string_view file,
                        std::string_view parameters, std::string_view folder, int showMode,
                        const os::StartExtras& extras) {
        return os::ShellExecute(owner, verb, file, parameters, folder, showMode, extras);
    };
    d.createObject = [](std::string_view progId) { return automationClasses().create(progId); };
    d.systemMessageBox = standardErrorBox;
    d.isInteractiveUser = [] { return TKvApplication::IsInteractiveUser(); };
    return d;
}

const Desktop& desktop()
{
    return currentDesktop();
}

ComClassRegistry& automationClasses()
{
    static ComClassRegistry classes;
    return classes;
}

std::int32_t DefaultButton(std::int32_t flags)
{
    // The buttons of each box kind, left to right (IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4,
    // IDIGNORE 5, IDYES 6, IDNO 7, IDTRYAGAIN 10, IDCONTINUE 11).
    static const std::array<std::vector<std::int32_t>, 7> buttons{{
        {1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}, {2, 10, 11},
    }};
    // The low four bits pick the box kind. A kind of 7 or more falls back to 1, the OK button.
    const auto kind = static_cast<std::size_t>(flags & 0xF);
    if (kind >= buttons.size())
        return 1;
    const auto& shown = buttons[kind];
    // Bits 0x300 give the default button's position, 0 to 3. For example, flags 0x103 is kind 3
    // {6, 7, 2} at position 1, which answers 7. Position 3 in a two-button kind answers the first
    // button.
    const auto index = static_cast<std::size_t>((flags & 0x300) >> 8);
    return index < shown.size() ? shown[index] : shown.front();
}

std::uint32_t RegisterWindowMessage(std::string_view name)
{
    static std::mutex mutex;
    static std::map<std::string, std::uint32_t> numbers;
    const std::lock_guard lock(mutex);
    // A name folded to an existing key keeps its old number. A new key is numbered by its
    // insertion order: the first is 0xC000, the second 0xC001.
    const auto [it, added] = numbers.try_emplace(text::fold(name), 0);
    if (added)
        it->second = 0xC000u + static_cast<std::uint32_t>(numbers.size() - 1);
    return it->second;
}

// Takes the current set out of the shared instance before installing the replacement. Nested
// scopes restore in reverse order.
ScopedDesktop::ScopedDesktop(Desktop replacement) : previous_(std::move(currentDesktop()))
{
    currentDesktop() = std::move(replacement);
}

ScopedDesktop::~ScopedDesktop()
{
    currentDesktop() = std::move(previous_);
}

} // namespace kv::launcher
