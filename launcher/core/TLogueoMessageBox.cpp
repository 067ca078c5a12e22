// The log-on session's message boxes: the outside detailed message-box object when it can be made,
// the operating system's box otherwise. Every box shown while signed on is echoed to the log-on
// server's log.

#include "launcher/core/TLogueo.h"

#include "launcher/core/TLogueoDesktop.h"
#include "launcher/core/TLogueoTexts.h"
#include "runtime/com/IDispatchObj.h"

#include <array>
#include <algorithm>

namespace kv::launcher {

namespace {

// Flag bits and the button whose meaning belongs to the message-box object.
constexpr std::int32_t DetailFlag = 0x200000;        // the box offers its detail
constexpr std::int32_t MoreInformationFlag = 0x40000;
constexpr std::int32_t MoreInformationButton = 11;

// Error codes whose detail is never shown.
constexpr std::array<std::int32_t, 8> HiddenDetailCodes{149, 150, 153, 155, 156, 157, 158, 161};

std::string withDetail(const std::string& text, const std::string& detail)
{
    return text + " (" + detail + ")";
}

} // namespace

bool TLogueo::ensureMessageBoxObject()
{
    if (!messageBox_) {
        try {
            messageBox_ = desktop().createObject(logueo_text::MessageBoxProgId);
        } catch (const std::exception&) {
            messageBox_.reset();   // tried again on the next box
        }
    }
    return messageBox_ != nullptr;
}

void TLogueo::writeServerLog(const std::string& text)
{
    if (server_)
        server_->WriteLogLine(logueo_text::LogPrefix + text);
}

std::int32_t TLogueo::ShowPlainMessageBox(std::int32_t owner, const std::string& text, const std::string& caption,
                                          std::int32_t flags)
{
    std::int32_t button;
    if (ensureMessageBoxObject()) {
        const Variant args[] = {owner, text, caption, flags};
        button = invokeByName(*messageBox_, "MessageBox", DISPATCH_METHOD, args).toInt32();
    } else {
        button = desktop().systemMessageBox(owner, text, caption, flags);
    }
    writeServerLog(text);
    return button;
}

std::int32_t TLogueo::showDetailedBox(std::int32_t owner, const std::string& text, const std::string& detail,
                                      const std::string& caption, std::int32_t flags)
{
    const Variant args[] = {owner, text, detail, caption, flags};
    const std::int32_t button = invokeByName(*messageBox_, "MessageDetailedBox", DISPATCH_METHOD, args).toInt32();
    writeServerLog(withDetail(text, detail));
    return button;
}

std::int32_t TLogueo::ShowMessageBox(std::int32_t owner, const std::string& text, std::int32_t flags,
                                     const std::string& caption, const std::string& detail, std::int32_t code)
{
    if (!ensureMessageBoxObject()) {
        const std::string shown = withDetail(text, detail);
        const std::int32_t button = desktop().systemMessageBox(owner, shown, caption, flags);
        writeServerLog(shown);
        return button;
    }

    std::string shownDetail = detail;
    std::int32_t shownFlags = flags;
    if (std::ranges::find(HiddenDetailCodes, code) != HiddenDetailCodes.end()) {
        shownDetail.clear();
        shownFlags |= DetailFlag;
    } else if (code >= 1 && !detail.empty()) {
        shownFlags |= DetailFlag;
    }
    std::int32_t button = showDetailedBox(owner, text, shownDetail, caption, shownFlags);

    if (button == MoreInformationButton) {
        std::string more;
        if (server_) {
            if (const auto errorInfo = server_->GetErrorInfo())
                more = errorInfo->DetailFor(code, detail);
        }
        if (more.empty())
            more = logueo_text::NoMoreInformation;
        button = showDetailedBox(owner, text, more, caption, flags | MoreInformationFlag);
    }
    return button;
}

} // namespace kv::launcher
