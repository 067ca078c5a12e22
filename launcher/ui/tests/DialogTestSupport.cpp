/*
 * Lets tests answer modal dialogs without blocking. whenDialogShows queues a zero-delay timer, and
 * poll then checks the active modal widget every 10 ms, up to 3000 times, calling the answer once
 * a visible widget of the named class appears. The button helpers match text with every "&"
 * removed. keepShot writes a picture only when KV_SHOT_DIR is set and not empty.
 */
#include "DialogTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace kv::launcher::testing {

namespace {

constexpr int PollMilliseconds = 10;
constexpr int PollTries = 3000;   // thirty seconds and more: a loaded machine shows a dialog late

void poll(QByteArray className, std::function<void(QWidget*)> answer, int triesLeft)
{
    QWidget* modal = QApplication::activeModalWidget();
    // inherits also accepts a subclass of the named class.
    if (modal && modal->isVisible() && modal->inherits(className.constData())) {
        answer(modal);
        return;
    }
    if (triesLeft == 0) {
        ADD_FAILURE() << "no " << className.constData() << " was shown";
        if (modal)
            modal->close();   // never leave a test hanging in a modal loop
        return;
    }
    // Each retry is a fresh single-shot timer on qApp, so the event loop, and any modal loop with
    // it, keeps running between tries; answer is moved along at each step rather than copied.
    QTimer::singleShot(PollMilliseconds, qApp, [className, answer = std::move(answer), triesLeft]() mutable {
        poll(className, std::move(answer), triesLeft - 1);
    });
}

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

void whenDialogShows(const char* className, std::function<void(QWidget*)> answer)
{
    // className is copied into a QByteArray because the caller's pointer need not outlive the
    // deferred call.
    QTimer::singleShot(0, qApp, [className = QByteArray(className), answer = std::move(answer)]() mutable {
        poll(className, std::move(answer), PollTries);
    });
}

QAbstractButton* buttonWithText(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (withoutMnemonic(button->text()) == withoutMnemonic(text))
            return button;
    return nullptr;
}

void clickButton(QWidget* dialog, const QString& text)
{
    QAbstractButton* button = buttonWithText(dialog, text);
    if (!button) {
        ADD_FAILURE() << "no button " << text.toStdString();
        // Closing the dialog when the button is missing ends its modal loop, so the test fails
        // instead of hanging.
        dialog->close();
        return;
    }
    button->click();
}

std::vector<QString> buttonTexts(QWidget* dialog)
{
    std::vector<QPushButton*> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible())
            buttons.push_back(button);
    // Sorted by each button's x position mapped into the dialog, because findChildren order need
    // not match screen order.
    std::ranges::sort(buttons, [dialog](QPushButton* a, QPushButton* b) {
        return a->mapTo(dialog, QPoint()).x() < b->mapTo(dialog, QPoint()).x();
    });
    std::vector<QString> texts;
    for (QPushButton* button : buttons)
        texts.push_back(button->text());
    return texts;
}

void keepShot(QWidget* widget, const QString& name)
{
    const char* folder = std::getenv("KV_SHOT_DIR");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    widget->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
}

} // namespace kv::launcher::testing
