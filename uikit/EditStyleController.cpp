/*
 * Holds the look-and-feel kind, Standard by default, and answers from the application palette
 * whether the Office 11 colours can be used.
 */
#include "uikit/EditStyleController.h"

#include "uikit/Office11Colors.h"

#include <QApplication>

namespace kv::uikit {

EditStyleController::EditStyleController(QObject* parent)
    : QObject(parent)
{
}

EditStyleController::EditStyleController(TcxLookAndFeelKind kind, QObject* parent)
    : QObject(parent), kind_(kind)
{
}

bool EditStyleController::office11SchemeAvailable() const
{
    return TdxOffice11Colors::SchemeAvailableFor(QApplication::palette());
}

} // namespace kv::uikit
