#include "launcher/ui/HtmlHelpBinding.h"

#include "platform/app/HtmlHelp.h"
#include "platform/except/ETalvo.h"
#include "platform/log/TLogFile.h"
#include "runtime/core/Exceptions.h"
#include "runtime/os/Os.h"

#include <QVariant>
#include <QWidget>

#include <optional>

namespace kv::launcher {

namespace {

// Both properties live on the top-level window, so every widget inside that window reads the same
// help.
constexpr const char* HelpFileProperty = "kvHelpFile";
constexpr const char* HelpContextProperty = "kvHelpContext";

} // namespace

bool HtmlHelpAvailable()
{
    const auto viewer = os::environmentVariable("KOVEX_HELP_VIEWER");
    return viewer && !viewer->empty();
}

void RequireHtmlHelpViewer()
{
    if (HtmlHelpAvailable())
        return;
    LogFile().WriteLog(ltFail, NoHelpViewerText);
    // The installation's catalogue gives the box its kind and title; where the catalogue cannot be
    // read or lacks the message, the text alone still says which setting is missing.
    std::optional<ETalvo> catalogued;
    try {
        // Building the ETalvo may itself throw when the catalogue can't be read. That failure is
        // swallowed so that the plain Exception below is raised instead.
        catalogued.emplace("THtmlHelp", "RequireHtmlHelpViewer", NoHelpViewerCode, "");
    } catch (...) {
    }
    // The catalogue is used only when its text for this code matches NoHelpViewerText; any other
    // message under the code falls through to the plain Exception.
    if (catalogued && catalogued->Result()->Message == NoHelpViewerText)
        throw *catalogued;
    throw Exception(NoHelpViewerText);
}

void SetWindowHelp(QWidget* window, const WindowHelp& help)
{
    if (!window)
        return;
    // Both SetWindowHelp and WindowHelpOf step up to the top-level window, so a child widget
    // passed in reaches the same properties.
    window = window->window();
    window->setProperty(HelpFileProperty, QString::fromStdString(help.file));
    window->setProperty(HelpContextProperty, help.context);
}

WindowHelp WindowHelpOf(const QWidget* window)
{
    if (!window)
        return {};
    window = window->window();
    return {window->property(HelpFileProperty).toString().toStdString(), window->property(HelpContextProperty).toInt()};
}

std::intptr_t CallHtmlHelp(QWidget* window, const std::string& file, std::uint32_t command, std::uintptr_t data)
{
    if (!HtmlHelpAvailable())
        return 0;
    std::int32_t context = 0;   // the viewer opens the file at its start
    switch (command) {
    case HH_DISPLAY_TOPIC:
    case HH_DISPLAY_TOC:
        break;
    case HH_HELP_CONTEXT:
        // The context travels in data, so data 10 opens topic 10.
        context = static_cast<std::int32_t>(data);
        break;
    default:
        // Any other command shows nothing and answers 0.
        return 0;
    }
    // The owner is the native id of the top-level window, or 0 when there is no window.
    const std::intptr_t owner = window ? static_cast<std::intptr_t>(window->window()->winId()) : 0;
    return ShowHtmlHelp(file, context, owner) ? 1 : 0;
}

} // namespace kv::launcher
