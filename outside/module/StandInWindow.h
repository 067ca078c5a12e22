#pragma once
// The window a stand-in program (a module program or one of the suite's other programs) shows when
// it runs on a display: which program it stands for (its own file name and a readable name), the
// arguments it received (passwords already masked by the caller), and what it found, for a module
// program the live session. The close button, the window's own close button and Escape close it.

#include "outside/module/StandInFacts.h"

#include <QDialog>

class QPushButton;

namespace kv::module {

class StandInWindow : public QDialog {
public:
    explicit StandInWindow(const StandInFacts& facts, QWidget* parent = nullptr);

    QPushButton* closeButton = nullptr;

protected:
    // Raised and made active when shown: it was started from another program's window.
    void showEvent(QShowEvent* event) override;
};

// Whether a window can be shown: a display is named (DISPLAY or WAYLAND_DISPLAY) and the toolkit
// is not told to draw off screen (QT_QPA_PLATFORM offscreen or minimal, as headless tests set).
bool DisplayPresent();

// Shows the window and returns once the user has closed it; false, with nothing shown, when there
// is no display (DisplayPresent) or the display named cannot be reached.
bool ShowStandInWindow(const StandInFacts& facts, const char* programName);

} // namespace kv::module
