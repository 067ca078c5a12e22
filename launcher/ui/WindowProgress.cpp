#include "launcher/ui/WindowProgress.h"

#include <QMainWindow>
#include <QStatusBar>

namespace kv::launcher {

WindowProgress::WindowProgress(QMainWindow& window, const QString& text) : bar_(window.statusBar())
{
    previous_ = bar_->currentMessage();
    bar_->showMessage(text);
    // Painted now: the locked window paints nothing until the step is over.
    if (window.updatesEnabled()) bar_->repaint();
    lock_.emplace(&window);
}

WindowProgress::~WindowProgress()
{
    lock_.reset();
    if (!bar_) return;
    if (previous_.isEmpty()) bar_->clearMessage();
    else bar_->showMessage(previous_);
}

} // namespace kv::launcher
