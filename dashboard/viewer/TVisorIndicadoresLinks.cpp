// The viewer's special links, the configuration tool, and the pointer over the page.

#include "dashboard/viewer/TVisorIndicadores.h"

#include "dashboard/viewer/SiblingPrograms.h"

#include "runtime/delphi/Delphi.h"
#include "runtime/os/ShellExecute.h"
#include "runtime/text/Text.h"

#include <QMouseEvent>
#include <QTextBrowser>
#include <QUrl>

#include <exception>
#include <optional>

namespace kv::dashboard {

namespace {

constexpr int kSmallestFontSize = 4;

// The rest of `link` after `prefix` when it starts with it, ignoring case.
std::optional<std::string_view> after(std::string_view link, std::string_view prefix)
{
    if (link.size() < prefix.size() || !text::asciiEqualsIgnoreCase(link.substr(0, prefix.size()), prefix))
        return std::nullopt;
    return link.substr(prefix.size());
}

} // namespace

bool TVisorIndicadores::HotSpotClick(const std::string& link)
{
    if (!browser_) return false;
    try {
        if (const auto file = after(link, "EXECBR:")) {
            startSiblingFromLink(*file, true);
            return true;
        }
        if (const auto file = after(link, "EXEC:")) {
            startSiblingFromLink(*file, false);
            return true;
        }
        if (const auto command = after(link, "CMD:")) {
            if (*command == "ACTUALIZAR") {
                Refresh(true);
                return true;
            }
            if (*command == "CONFIGURAR") {
                RunConfigurationTool();
                return true;
            }
            return false;
        }
        if (const auto size = after(link, "FONTSIZE:")) {
            const int current = defaultFontSize();
            if (*size == "+")
                changeFontSize(current + 1);
            else if (*size == "-")
                changeFontSize(current > kSmallestFontSize ? current - 1 : current);
            else
                changeFontSize(StrToInt(*size));
            return true;
        }
    } catch (const std::exception&) {
        return true;   // a link's errors are ignored; it was one of ours
    }
    return false;
}

// EXECBR: the tool with " ", " ", user and company, in the program folder. EXEC: as the shell
// opens it (a program or a document), no parameters, in the program folder unless the file names
// a Windows folder of its own.
void TVisorIndicadores::startSiblingFromLink(std::string_view file, bool withUser)
{
    if (withUser) {
        startSibling(programPath(file, programFolder_), {" ", " ", user_, company_}, programFolder_);
        return;
    }
    const bool ownFolder = file.find('\\') != std::string_view::npos;
    const std::string folder = ownFolder ? std::string() : programFolder_.string();
    const std::string target = ownFolder ? std::string(file) : programPath(file, programFolder_).string();
    os::ShellExecute(0, "open", target, "", folder, os::ShowNormal);
}

void TVisorIndicadores::RunConfigurationTool()
{
    // The password goes to the tool's argument vector in its encrypted form, and nowhere else.
    const std::vector<std::string> arguments = company_.empty()
                                                   ? std::vector<std::string>{" ", " ", user_, " ", password_}
                                                   : std::vector<std::string>{" ", " ", user_, company_, password_};
    startSibling(programFolder_ / std::string(kConfigurationTool), arguments, {});
}

void TVisorIndicadores::changeFontSize(int size)
{
    if (size <= 0 || size == defaultFontSize()) return;
    QFont font = browser_->font();
    font.setPointSize(size);
    browser_->setFont(font);
    loadPage(page_, pageFolder_);
    settings_.writeFontSize(size);
}

// A link none of ours: an anchor of the page, or a page of the local disk.
void TVisorIndicadores::followLink(const std::string& link)
{
    if (link.starts_with('#')) {
        browser_->scrollToAnchor(QString::fromStdString(link.substr(1)));
        return;
    }
    const QUrl url = browser_->document()->baseUrl().resolved(QUrl(QString::fromStdString(link)));
    if (url.isLocalFile()) browser_->setSource(url);
}

void TVisorIndicadores::showHint(QPoint at)
{
    const QString title = statusPanel_->isHidden() ? browser_->cursorForPosition(at).charFormat().toolTip() : QString();
    browser_->viewport()->setToolTip(title.trimmed().isEmpty() ? QString() : title);
}

bool TVisorIndicadores::eventFilter(QObject* watched, QEvent* event)
{
    // Only the pointer's events are looked at: the browser's own (its destruction included) pass by.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    if (!browser_ || watched != browser_->viewport()) return false;
    try {
        switch (event->type()) {
        case QEvent::MouseMove:
            showHint(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressedLink_ = mouse->button() == Qt::LeftButton ? browser_->anchorAt(mouse->position().toPoint()) : QString();
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The raw href, as the page wrote it: a URL parser would take "EXEC:" for a scheme.
            const QString link = browser_->anchorAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || link.isEmpty() || link != pressedLink_) break;
            pressedLink_.clear();
            const std::string href = link.toStdString();
            if (!HotSpotClick(href)) followLink(href);
            return true;
        }
        default: break;
        }
    } catch (const std::exception&) {
        // nothing escapes an event handler
    }
    return false;
}

} // namespace kv::dashboard
