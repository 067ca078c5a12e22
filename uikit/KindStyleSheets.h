#pragma once
// Private to the look-and-feel: the style sheets that draw a kind where Fusion alone does not. An
// empty sheet leaves Fusion's drawing as it is (the Standard kind, and the kinds a control does not
// tell apart).

#include "uikit/ClientStyle.h"

#include <QString>

namespace kv::uikit {

class TdxOffice11Colors;

QString tabStyleSheet(TcxLookAndFeelKind kind, const TdxOffice11Colors& colors);
QString buttonStyleSheet(TcxLookAndFeelKind kind, const TdxOffice11Colors& colors);
// `selector` is the edit's class ("QLineEdit", "QAbstractSpinBox", ...).
QString editStyleSheet(TcxLookAndFeelKind kind, const QString& selector, const TdxOffice11Colors& colors);
// `selector` is the bar's class ("QToolBar", "QMenuBar", "QStatusBar").
QString barStyleSheet(TcxLookAndFeelKind kind, const QString& selector, const TdxOffice11Colors& colors);

} // namespace kv::uikit
