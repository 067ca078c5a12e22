/*
 * Passes the two message boxes from automation callers to MessageBoxService when it can show one,
 * and otherwise to the core's system box. A dispatch table built once maps dispatch ids 1 and 2 to
 * the two methods, reading their arguments in the order the methods declare them.
 * RegisterTalvoMessageBox makes the class creatable by its ProgID through a factory that returns a
 * new shared object each time.
 */
#include "launcher/ui/TalvoMessageBox.h"

#include "launcher/core/TLogueoDesktop.h"
#include "launcher/ui/MessageBoxService.h"

#include <stdexcept>

namespace kv::launcher {

namespace {

constexpr DispId MessageBoxId = 1;
constexpr DispId MessageDetailedBoxId = 2;

const Guid TalvoMessageBoxClsid = Guid::parse("{CD2508AD-B0AC-4D01-9B4E-187D69ED1313}");

} // namespace

std::int32_t TalvoMessageBox::MessageBox(std::int32_t owner, const std::string& text, const std::string& caption,
                                         std::int32_t flags)
{
    if (!MessageBoxService::CanShow())   // anywhere else the core's own box answers
        return desktop().systemMessageBox(owner, text, caption, flags);
    return MessageBoxService::Show(MessageBoxService::OwnerWidget(owner), text, caption, flags);
}

std::int32_t TalvoMessageBox::MessageDetailedBox(std::int32_t owner, const std::string& text,
                                                 const std::string& detail, const std::string& caption,
                                                 std::int32_t flags)
{
    // Without the service the detail is folded into the text, so "A" with detail "B" shows "A
    // (B)"; an empty detail leaves the text alone.
    if (!MessageBoxService::CanShow())
        return desktop().systemMessageBox(owner, detail.empty() ? text : text + " (" + detail + ")", caption, flags);
    // The offer needs the first bit and the absence of the second: flags 0x200000 give true, while
    // 0x200000|0x40000 give false.
    const bool moreInformation = (flags & OfferDetailFlag) != 0 && (flags & SecondShowingFlag) == 0;
    // Both bits are this object's own: the second showing is not a box that stays on top.
    const std::int32_t boxFlags = flags & ~(OfferDetailFlag | SecondShowingFlag);
    return MessageBoxService::ShowDetailed(MessageBoxService::OwnerWidget(owner), text, detail, caption, boxFlags,
                                           moreInformation);
}

const DispatchTable& TalvoMessageBox::dispatchTable() const noexcept
{
    // Built on the first call and shared by every object after that; the counts 4 and 5 are the
    // arguments each name takes.
    static const DispatchTableOf<TalvoMessageBox> table = [] {
        DispatchTableOf<TalvoMessageBox> t(ProgId);
        t.method(MessageBoxId, "MessageBox", 4, [](TalvoMessageBox& box, const DispatchArgs& args) {
            return box.MessageBox(args.get<std::int32_t>(0), args.get<std::string>(1), args.get<std::string>(2),
                                  args.get<std::int32_t>(3));
        });
        t.method(MessageDetailedBoxId, "MessageDetailedBox", 5, [](TalvoMessageBox& box, const DispatchArgs& args) {
            return box.MessageDetailedBox(args.get<std::int32_t>(0), args.get<std::string>(1),
                                          args.get<std::string>(2), args.get<std::string>(3),
                                          args.get<std::int32_t>(4));
        });
        return t;
    }();
    return table;
}

void RegisterTalvoMessageBox()
{
    ComClass info;
    info.clsid = TalvoMessageBoxClsid;
    info.progId = TalvoMessageBox::ProgId;
    info.description = "Cuadro de mensajes con detalle";
    info.sockets = false;
    info.factory = [] { return std::make_shared<TalvoMessageBox>(); };
    // A logic_error from add is caught, so a second call leaves the class that is already
    // registered in place.
    try {
        automationClasses().add(std::move(info));
    } catch (const std::logic_error&) {
        // already registered
    }
}

} // namespace kv::launcher
