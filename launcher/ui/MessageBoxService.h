#pragma once
// The system's message box on screen: a QMessageBox laid out by the box flags (MessageBoxLayout.h),
// with Spanish button texts, answering the pressed button's number. Boxes are modal to their owner
// (or application-modal without one) and must be shown from the GUI thread.
//
// The launcher's core speaks of owners as window numbers: 0 or the winId() of one of our windows.
// While a ScopedMessageBoxService lives, the core's system message box and the help's error
// message are these boxes; off the GUI thread the core keeps its own box.

#include "launcher/core/TLogueoDesktop.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace kv::launcher {

// The button "Más información" of the detailed box answers this number.
inline constexpr std::int32_t MoreInformationAnswer = 11;

class MessageBoxService {
public:
    // `owner` may be null. Texts are plain text; CR LF line ends are shown as line breaks.
    static std::int32_t Show(QWidget* owner, const std::string& text, const std::string& caption,
                             std::int32_t flags);
    // The same with `detail` under the text (none when empty) and, when `moreInformation`, a last
    // button "Más información" that answers MoreInformationAnswer.
    static std::int32_t ShowDetailed(QWidget* owner, const std::string& text, const std::string& detail,
                                     const std::string& caption, std::int32_t flags, bool moreInformation);
    // The widget of ours whose window has this number; null for 0 and for any other window.
    static QWidget* OwnerWidget(std::int64_t owner);
    // A box can be shown here: there is an application and this is its thread.
    static bool CanShow();

    // Where the "Ayuda" button of a box shown with the help flag goes, as the system's box sends
    // its help request to the box's owner: told the owner (null for none) while the box stays open.
    // Without a handler the button does nothing.
    using HelpHandler = std::function<void(QWidget* owner)>;
    static void SetHelpHandler(HelpHandler handler);
};

class ScopedMessageBoxService {
public:
    ScopedMessageBoxService();
    ~ScopedMessageBoxService();
    ScopedMessageBoxService(const ScopedMessageBoxService&) = delete;
    ScopedMessageBoxService& operator=(const ScopedMessageBoxService&) = delete;

private:
    ScopedDesktop desktop_;
};

} // namespace kv::launcher
