/*
 * Shows the core's message boxes as modal QMessageBoxes. execBox builds each one from
 * MessageBoxLayoutFor, labels it with the Spanish texts, runs it and maps the clicked button back
 * to its answer number. withBoxesOnScreen wraps the core's systemMessageBox so it uses these boxes
 * on the GUI thread and the previous box anywhere else. The help handler lives in one process-wide
 * slot and is read each time Ayuda is clicked, so a handler set after a box opens still applies to
 * it.
 */
#include "launcher/ui/MessageBoxService.h"

#include "launcher/ui/MessageBoxLayout.h"
#include "platform/app/HtmlHelp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <iostream>
#include <map>

namespace kv::launcher {

namespace {

constexpr std::int32_t MB_ICONSTOP = 0x10;

// A function-local static, so every box and SetHelpHandler share one slot that is built on first
// use.
MessageBoxService::HelpHandler& helpHandler()
{
    static MessageBoxService::HelpHandler handler;
    return handler;
}

// The system's help button asks for help and leaves the box open: the box never hears its click.
void AddHelpButton(QMessageBox& box, QWidget* owner)
{
    auto* help = new QPushButton(QStringLiteral("Ayuda"));
    box.addButton(help, QMessageBox::ActionRole);
    // The button row closes the box when any of its buttons is clicked. Cutting only the help
    // button's link to the row keeps the box open and leaves the other buttons as they are.
    if (auto* row = box.findChild<QDialogButtonBox*>())
        QObject::disconnect(help, &QAbstractButton::clicked, row, nullptr);
    // The QPointer turns null if the owner is destroyed while the box is open, so the handler then
    // gets null and never a dangling widget.
    QObject::connect(help, &QAbstractButton::clicked, &box, [owner = QPointer<QWidget>(owner)] {
        if (const MessageBoxService::HelpHandler handler = helpHandler()) handler(owner);
    });
}

// Line ends as the system writes them ("\r\n") would show the CR as a glyph.
QString plainText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // CR LF is replaced before a lone CR. In the other order, "a\r\nb" would become "a\n\nb",
    // which is two breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::Icon iconOf(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Stop: return QMessageBox::Critical;
    case MessageBoxIcon::Question: return QMessageBox::Question;
    case MessageBoxIcon::Exclamation: return QMessageBox::Warning;
    case MessageBoxIcon::Information: return QMessageBox::Information;
    case MessageBoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Texts from a server or a log must never be read as markup.
void setDetail(QMessageBox& box, const std::string& detail)
{
    if (detail.empty())
        return;
    box.setInformativeText(plainText(detail));
    // The informative label is looked up by Qt's object name after its text is set. If it is not
    // found, the detail keeps the label's default format.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

std::int32_t execBox(QWidget* owner, const std::string& text, const std::string& detail, const std::string& caption,
                     std::int32_t flags, bool moreInformation)
{
    const MessageBoxLayout layout = MessageBoxLayoutFor(flags);
    QMessageBox box(owner ? owner->window() : nullptr);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(plainText(text));
    setDetail(box, detail);
    box.setIcon(iconOf(layout.icon));
    if (layout.topMost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    // One role for all keeps the system's left-to-right order under every platform's button layout.
    std::map<const QAbstractButton*, std::int32_t> answers;
    // buttons maps each answer to its button so that the default and escape buttons can be set.
    // answers maps the other way, so the clicked button can be turned back into an answer number.
    std::map<std::int32_t, QPushButton*> buttons;
    auto add = [&](std::int32_t answer, const std::string& label) {
        QPushButton* button = box.addButton(QString::fromStdString(label), QMessageBox::ActionRole);
        answers[button] = answer;
        buttons[answer] = button;
    };
    for (const MessageBoxButton& b : layout.buttons)
        add(b.answer, b.text);
    if (moreInformation)
        add(MoreInformationAnswer, "Más información");
    if (layout.helpButton)
        AddHelpButton(box, owner);
    // Both lookups always succeed. The default comes from the layout's own buttons. The close
    // answer is Cancel, No or Abort when one is present, and every kind without any of these is
    // the OK-only box.
    box.setDefaultButton(buttons.at(layout.defaultAnswer));
    box.setEscapeButton(buttons.at(layout.closeAnswer));

    box.exec();
    const auto it = answers.find(box.clickedButton());
    // A click on Ayuda or an unknown button finds no entry, so the close answer is returned.
    return it != answers.end() ? it->second : layout.closeAnswer;
}

Desktop withBoxesOnScreen(Desktop edges)
{
    auto previous = edges.systemMessageBox;
    // The previous function is captured by value. Calls made off the GUI thread, or with no
    // application, still reach it unchanged.
    edges.systemMessageBox = [previous](std::int32_t owner, const std::string& text, const std::string& caption,
                                        std::int32_t flags) {
        if (!MessageBoxService::CanShow())
            return previous(owner, text, caption, flags);
        return MessageBoxService::Show(MessageBoxService::OwnerWidget(owner), text, caption, flags);
    };
    return edges;
}

} // namespace

std::int32_t MessageBoxService::Show(QWidget* owner, const std::string& text, const std::string& caption,
                                     std::int32_t flags)
{
    return execBox(owner, text, {}, caption, flags, false);
}

std::int32_t MessageBoxService::ShowDetailed(QWidget* owner, const std::string& text, const std::string& detail,
                                             const std::string& caption, std::int32_t flags, bool moreInformation)
{
    return execBox(owner, text, detail, caption, flags, moreInformation);
}

QWidget* MessageBoxService::OwnerWidget(std::int64_t owner)
{
    if (owner == 0)
        return nullptr;
    return QWidget::find(static_cast<WId>(owner));
}

bool MessageBoxService::CanShow()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

void MessageBoxService::SetHelpHandler(HelpHandler handler)
{
    helpHandler() = std::move(handler);
}

ScopedMessageBoxService::ScopedMessageBoxService() : desktop_(withBoxesOnScreen(desktop()))
{
    // When called off the GUI thread, a help error is written to stderr with its caption rather
    // than shown in a box.
    SetHelpErrorReporter([](std::intptr_t owner, const std::string& text, const std::string& caption) {
        if (MessageBoxService::CanShow())
            MessageBoxService::Show(MessageBoxService::OwnerWidget(owner), text, caption, MB_ICONSTOP);
        else
            std::cerr << caption << ": " << text << '\n';
    });
}

ScopedMessageBoxService::~ScopedMessageBoxService()
{
    // Clears the reporter so no help error can reach these boxes after the service is gone.
    SetHelpErrorReporter(nullptr);
}

} // namespace kv::launcher
