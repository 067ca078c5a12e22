#include "launcher/ui/UsagePingTimer.h"

#include "launcher/core/TPingClientThread.h"
#include "launcher/core/UsagePing.h"
#include "launcher/ui/MenuSettings.h"
#include "platform/log/TLogFile.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace kv::launcher {
namespace {

// Owns the ping thread; its destructor (through the thread's) stops the thread and waits, bounded.
class UsagePingHolder final : public QObject {
public:
    explicit UsagePingHolder(QObject* parent) : QObject(parent) { setObjectName("UsagePingHolder"); }
    std::unique_ptr<TPingClientThread> thread;
};

void FireUsagePing(QTimer& timer, UsagePingHolder& holder, const std::function<IMenuPlatformAdapter*()>& adapterOf)
{
    timer.stop();   // one ping per run of the launcher
    try {
        IMenuPlatformAdapter* adapter = adapterOf();
        if (!adapter || holder.thread) return;
        holder.thread = DoPingKovex(ClientSettingsFolder(*adapter), FileUserName(adapter->GetUser()->UserName()),
                                    adapter->GetPlatformVersion());
    } catch (const std::exception& e) {
        // The ping is not the user's business: a failure is only logged.
        LogFile().WriteException(ltFail, "TfrmMenuKovex.TimerPingTimer", e);
    }
}

} // namespace

void AttachUsagePing(QTimer& timer, std::function<IMenuPlatformAdapter*()> adapter)
{
    auto* holder = new UsagePingHolder(&timer);
    QObject::connect(&timer, &QTimer::timeout, holder,
                     [&timer, holder, adapter = std::move(adapter)] { FireUsagePing(timer, *holder, adapter); });
}

TPingClientThread* RunningUsagePing(const QTimer& timer)
{
    const auto* holder = timer.findChild<UsagePingHolder*>("UsagePingHolder", Qt::FindDirectChildrenOnly);
    return holder ? holder->thread.get() : nullptr;
}

} // namespace kv::launcher
