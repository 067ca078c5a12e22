#pragma once
// An action of a window, named so that tests and translations find it by its object name.

#include <QAction>
#include <QString>

namespace kv::launcher {

inline QAction* NewAction(QObject* owner, const char* objectName, const QString& caption)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(objectName);
    return action;
}

} // namespace kv::launcher
