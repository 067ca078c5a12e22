#pragma once
// Small pieces the galleries share.

#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace kv::uikit::gallery {

// A control under its caption, in a column that keeps it at the top.
inline QWidget* captioned(const char* caption, QWidget* control)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(QString::fromUtf8(caption)));
    layout->addWidget(control);
    layout->addStretch();
    return box;
}

} // namespace kv::uikit::gallery
