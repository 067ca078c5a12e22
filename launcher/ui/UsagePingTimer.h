#pragma once
// Binds the main window's one-shot ping timer to the usage ping: when the timer fires it stops
// itself, and DoPingKovex runs for the adapter's user (the client settings in ClientSettingsFolder,
// the platform's version). The ping thread it starts is kept by a holder owned by the
// timer; when the timer goes (with its window) the holder stops the thread and waits for it, at
// most TPingClientThread::StopWait.

#include "launcher/core/MenuPlatformAdapter.h"

#include <functional>

class QTimer;

namespace kv::launcher {

class TPingClientThread;

// `adapter` answers the window's adapter, or null once the window let it go.
void AttachUsagePing(QTimer& timer, std::function<IMenuPlatformAdapter*()> adapter);

// The ping thread the timer started, while it is kept; null before the timer fired or when no ping
// was due (for tests and the window's own use).
TPingClientThread* RunningUsagePing(const QTimer& timer);

} // namespace kv::launcher
