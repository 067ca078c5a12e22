#pragma once
// The "&Aceptar" / "&Cancelar" row at the foot of the launcher's dialogs: right-aligned, the first
// the default button. The caller connects them.

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace kv::launcher {

QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel);

} // namespace kv::launcher
