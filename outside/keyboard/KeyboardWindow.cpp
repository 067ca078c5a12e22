/*
 * Builds a tool window that stays on top, takes no focus, and shows clickable keys under a
 * read-only line. Each key's click calls Press with the key's caption, and Press edits the line
 * according to that caption, so the captions also serve as the key identities. BringToFront
 * surfaces either the application's active pop-up or modal widget, or else this window.
 */
#include "outside/keyboard/KeyboardWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::keyboard {

namespace {

// Press compares against these captions, so the "←" here must match the one written in the first
// row.
const char* const Backspace = "←";
const char* const Space = "Espacio";
const char* const Enter = "Intro";

// The rows of keys; the last row's keys are wider.
const QStringList& rows()
{
    // Built once on first call. Each string is split at single spaces into one caption per grid
    // column, giving eleven columns in the first row and ten in the others.
    static const QStringList value {
        QStringLiteral("1 2 3 4 5 6 7 8 9 0 ←"),
        QStringLiteral("Q W E R T Y U I O P"),
        QStringLiteral("A S D F G H J K L Ñ"),
        QStringLiteral("Z X C V B N M , . -"),
    };
    return value;
}

} // namespace

KeyboardWindow::KeyboardWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QString::fromUtf8(KeyboardCaption));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    // Together with the no-focus window flag and the NoFocus line and keys, this means a touch
    // never takes the focus from the program being typed into.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    typed_ = new QLineEdit(this);
    typed_->setReadOnly(true);
    typed_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(typed_);
    auto* keys = new QGridLayout;
    keys->setSpacing(4);
    layout->addLayout(keys);
    auto addKey = [this, keys](const QString& caption, int row, int column, int span) {
        auto* key = new QToolButton(this);
        key->setText(caption);
        key->setFocusPolicy(Qt::NoFocus);
        // The minimum width grows with the span, so the space key, spanning six columns, is at
        // least 264 pixels wide.
        key->setMinimumSize(QSize(44 * span, 40));
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(key, &QToolButton::clicked, this, [this, caption] { Press(caption); });
        keys->addWidget(key, row, column, 1, span);
    };
    for (int row = 0; row < rows().size(); ++row) {
        const QStringList captions = rows()[row].split(' ');
        for (int column = 0; column < captions.size(); ++column)
            addKey(captions[column], row, column, 1);
    }
    // The extra row goes below the four caption rows: Space covers columns 2 to 7 and Enter covers
    // columns 8 to 10.
    const int last = static_cast<int>(rows().size());
    addKey(QString::fromUtf8(Space), last, 2, 6);
    addKey(QString::fromUtf8(Enter), last, 8, 3);
}

QString KeyboardWindow::Typed() const
{
    return typed_->text();
}

void KeyboardWindow::Press(const QString& key)
{
    QString text = typed_->text();
    // Any other caption is appended as it is. chop on an empty line leaves it empty, and Enter
    // only clears the line.
    if (key == QString::fromUtf8(Backspace))
        text.chop(1);
    else if (key == QString::fromUtf8(Space))
        text += ' ';
    else if (key == QString::fromUtf8(Enter))
        text.clear();
    else
        text += key;
    typed_->setText(text);
}

void KeyboardWindow::BringToFront()
{
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        popup = QApplication::activeModalWidget();
    // The application's active pop-up, or failing that its active modal widget, is activated
    // instead when it is another visible, enabled widget. In that case this window is left as it
    // is.
    if (popup && popup != this && popup->isVisible() && popup->isEnabled()) {
        popup->activateWindow();
        return;
    }
    if (isMinimized())
        showNormal();
    show();
    activateWindow();
    raise();
}

} // namespace kv::keyboard
