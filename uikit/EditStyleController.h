#pragma once
// The one style controller a window's controls follow: its look-and-feel kind decides how buttons,
// tabs, edits and bars are drawn. The launcher's main window sets the kind from the user's choice;
// ApplyLookAndFeel makes a window's controls follow it.

#include "uikit/ClientStyle.h"

#include <QObject>

namespace kv::uikit {

class EditStyleController : public QObject {
    Q_OBJECT
public:
    explicit EditStyleController(QObject* parent = nullptr);
    explicit EditStyleController(TcxLookAndFeelKind kind, QObject* parent = nullptr);

    TcxLookAndFeelKind kind() const { return kind_; }
    void setKind(TcxLookAndFeelKind kind) { kind_ = kind; }

    // Whether the Office 11 colours exist for the application's palette: not for a dark or a
    // high-contrast one, whose blends would lose contrast.
    bool office11SchemeAvailable() const;

private:
    TcxLookAndFeelKind kind_ = lfStandard;
};

} // namespace kv::uikit
