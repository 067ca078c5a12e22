/*
 * Collects the strings a dialog holds in its title, labels, group box titles and buttons, in that
 * order, and offers an exact search and a part search over them.
 */
#pragma once
// Every text a stand-in window shows, for the tests that look for one or check one is absent.

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <string>
#include <vector>

namespace kv::module::testing {

inline std::vector<std::string> WindowTexts(const QDialog& window)
{
    std::vector<std::string> texts{window.windowTitle().toStdString()};
    // findChildren searches the whole tree, so labels nested inside group boxes count too. The
    // text taken is the one stored, not what is drawn.
    for (const QLabel* label : window.findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
    for (const QGroupBox* box : window.findChildren<QGroupBox*>()) texts.push_back(box->title().toStdString());
    for (const QPushButton* button : window.findChildren<QPushButton*>()) texts.push_back(button->text().toStdString());
    return texts;
}

// True only when some text equals the one sought entirely.
inline bool Shows(const std::vector<std::string>& texts, const std::string& text)
{
    for (const auto& shown : texts)
        if (shown == text) return true;
    return false;
}

// True when the part appears anywhere inside any text, which is how a password is shown to be
// wholly absent.
inline bool ShowsAnywhere(const std::vector<std::string>& texts, const std::string& part)
{
    for (const auto& shown : texts)
        if (shown.find(part) != std::string::npos) return true;
    return false;
}

} // namespace kv::module::testing
