// The same small form under each look-and-feel kind, side by side: tabs, edits, buttons, a check
// box, a group box of options and a tree, each form following its own style controller.

#include "uikit/LookAndFeel.h"
#include "uikit/gallery/Galleries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::uikit::gallery {

namespace {

// Builds the Datos tab with fixed values, so every column shows the same fields. The fixed date
// keeps the page from depending on the current day.
QWidget* dataPage()
{
    auto* page = new QWidget;
    auto* fields = new QFormLayout(page);
    auto* name = new QLineEdit(QString::fromUtf8("Juan Pérez"));
    // The object name lets the control be found by name, for example with findChild.
    name->setObjectName("edit");
    fields->addRow(QString::fromUtf8("Nombre:"), name);
    auto* count = new QSpinBox;
    count->setValue(12);
    fields->addRow(QString::fromUtf8("Cantidad:"), count);
    auto* date = new QDateEdit(QDate(2024, 3, 15));
    fields->addRow(QString::fromUtf8("Fecha:"), date);
    auto* branch = new QComboBox;
    branch->addItems({QString::fromUtf8("Casa central"), QString::fromUtf8("Sucursal norte")});
    fields->addRow(QString::fromUtf8("Sucursal:"), branch);
    auto* active = new QCheckBox(QString::fromUtf8("Activo"));
    active->setChecked(true);
    fields->addRow(active);
    return page;
}

// Two radio buttons inside a group box, with the first one checked.
QWidget* optionsBox()
{
    auto* group = new QGroupBox(QString::fromUtf8("Opciones"));
    group->setObjectName("group");
    auto* layout = new QVBoxLayout(group);
    auto* all = new QRadioButton(QString::fromUtf8("Todos los legajos"));
    all->setChecked(true);
    layout->addWidget(all);
    layout->addWidget(new QRadioButton(QString::fromUtf8("Sólo los activos")));
    return group;
}

// expandAll makes the child row show. The fixed height of 90 gives the tree the same size in every
// column.
QWidget* treeOfModules()
{
    auto* tree = new QTreeWidget;
    tree->setObjectName("tree");
    tree->setHeaderLabels({QString::fromUtf8("Módulo")});
    auto* payroll = new QTreeWidgetItem(tree, {QString::fromUtf8("Sueldos")});
    new QTreeWidgetItem(payroll, {QString::fromUtf8("Liquidaciones")});
    new QTreeWidgetItem(tree, {QString::fromUtf8("Contabilidad")});
    tree->expandAll();
    tree->setFixedHeight(90);
    return tree;
}

// The stretch comes before the buttons, so they sit at the right edge; zero margins line them up
// with the form above.
QWidget* buttonRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* accept = new QPushButton(QString::fromUtf8("Aceptar"));
    accept->setObjectName("accept");
    layout->addStretch();
    layout->addWidget(accept);
    layout->addWidget(new QPushButton(QString::fromUtf8("Cancelar")));
    return row;
}

// Each call builds new widgets, so no column shares a control with another. The empty Notas page
// gives the tab bar a second tab.
QWidget* form()
{
    auto* form = new QWidget;
    form->setObjectName("form");
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget;
    tabs->setObjectName("tabs");
    tabs->addTab(dataPage(), QString::fromUtf8("Datos"));
    tabs->addTab(new QWidget, QString::fromUtf8("Notas"));
    layout->addWidget(tabs);
    layout->addWidget(optionsBox());
    layout->addWidget(treeOfModules());
    layout->addWidget(buttonRow());
    return form;
}

// One captioned column: the form, following a controller of the given kind.
QWidget* column(TcxLookAndFeelKind kind, const char* name, const char* caption)
{
    auto* column = new QWidget;
    column->setObjectName(name);
    auto* layout = new QVBoxLayout(column);
    auto* title = new QLabel(QString::fromUtf8(caption));
    title->setStyleSheet("font-weight: bold;");
    layout->addWidget(title);
    QWidget* content = form();
    layout->addWidget(content);
    // The stretch keeps the form at the top of a taller column.
    layout->addStretch();
    // The controller is parented to the column, so it goes away with it. Only the form is passed
    // to ApplyLookAndFeel, so the bold caption keeps its own style.
    auto* controller = new EditStyleController(kind, column);
    ApplyLookAndFeel(*controller, content);
    return column;
}

} // namespace

// Puts the four kinds in a row from left to right: flat, standard, ultra flat, Office 11. Each
// kind's name is also its column's object name.
QWidget* buildLookAndFeelGallery()
{
    auto* window = new QWidget;
    auto* layout = new QHBoxLayout(window);
    layout->addWidget(column(lfFlat, "flat", "Plano"));
    layout->addWidget(column(lfStandard, "standard", "Estándar"));
    layout->addWidget(column(lfUltraFlat, "ultraFlat", "Ultraplano"));
    layout->addWidget(column(lfOffice11, "office11", "Office 11"));
    return window;
}

} // namespace kv::uikit::gallery
