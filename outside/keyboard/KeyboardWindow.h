#pragma once
// The keyboard's window: rows of keys under a line that shows what was typed on them. It never
// takes the focus from the program being typed into and stays above the other windows.

#include <QWidget>

class QLineEdit;

namespace kv::keyboard {

inline constexpr const char* KeyboardCaption = "Teclado en pantalla";

class KeyboardWindow : public QWidget {
public:
    explicit KeyboardWindow(QWidget* parent = nullptr);

    QString Typed() const;
    // Presses the key with this caption, as a touch on it does.
    void Press(const QString& key);
    // To the front: the window's active pop-up when it has a usable one, else the window itself,
    // restored first when minimised.
    void BringToFront();

private:
    QLineEdit* typed_;
};

} // namespace kv::keyboard
