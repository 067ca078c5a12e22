/*
 * Builds the dialog's two buttons, parented to the dialog, and hands them back through the
 * reference arguments. It also returns a new horizontal layout that the caller must place in its
 * own layout.
 */
#include "launcher/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kv::launcher {

QHBoxLayout* OkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("&Aceptar"), dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancelar"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* row = new QHBoxLayout;
    // The stretch comes first, so it pushes both buttons to the right edge.
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace kv::launcher
