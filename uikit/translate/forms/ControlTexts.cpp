#include "uikit/translate/forms/ControlTexts.h"

#include "uikit/Panel.h"
#include "uikit/grid/TDBGridBr.h"
#include "uikit/translate/forms/TranslateControls.h"
#include "runtime/dataset/Field.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace kv::uikit {
namespace {

// Reads a text, translates it and writes it back through the component's own setter. A text the
// translation leaves unchanged is not written again (nor round-tripped through UTF-8).
template <class Get, class Set>
void translateText(const TextTranslation& translation, Get get, Set set)
{
    const std::string before = get().toStdString();
    std::string after = translation(before);
    if (after != before)
        set(QString::fromStdString(after));
}

template <class T> bool isA(const QObject* object) { return qobject_cast<const T*>(object) != nullptr; }

// A widget shown as a page of a tab widget; its caption is the tab's text.
QTabWidget* tabWidgetOf(QWidget* page)
{
    QWidget* stack = page->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

bool isTabPage(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && tabWidgetOf(const_cast<QWidget*>(widget));
}

bool showsAnAction(const QWidget* widget)
{
    const auto* button = qobject_cast<const QToolButton*>(widget);
    return button && button->defaultAction();
}

// ---- The texts of each row ----

void formCaption(QObject* object, const TextTranslation& t)
{
    auto* form = static_cast<QWidget*>(object);
    // Windows of the TfrmTalvo family set their own titles.
    if (InheritsFromClassName(form, "TFRMTALVO"))
        return;
    translateText(t, [form] { return form->windowTitle(); }, [form](const QString& s) { form->setWindowTitle(s); });
}

void actionCaption(QObject* object, const TextTranslation& t)
{
    auto* action = static_cast<QAction*>(object);
    translateText(t, [action] { return action->text(); }, [action](const QString& s) { action->setText(s); });
}

void groupBoxTitle(QObject* object, const TextTranslation& t)
{
    auto* box = static_cast<QGroupBox*>(object);
    translateText(t, [box] { return box->title(); }, [box](const QString& s) { box->setTitle(s); });
}

void labelText(QObject* object, const TextTranslation& t)
{
    auto* label = static_cast<QLabel*>(object);
    translateText(t, [label] { return label->text(); }, [label](const QString& s) { label->setText(s); });
}

void panelCaption(QObject* object, const TextTranslation& t)
{
    auto* panel = static_cast<TPanel*>(object);
    translateText(t, [panel] { return panel->Caption(); }, [panel](const QString& s) { panel->setCaption(s); });
}

void tabText(QObject* object, const TextTranslation& t)
{
    auto* page = static_cast<QWidget*>(object);
    QTabWidget* tabs = tabWidgetOf(page);
    const int index = tabs->indexOf(page);
    translateText(t, [tabs, index] { return tabs->tabText(index); },
                  [tabs, index](const QString& s) { tabs->setTabText(index, s); });
}

void buttonText(QObject* object, const TextTranslation& t)
{
    auto* button = static_cast<QAbstractButton*>(object);
    translateText(t, [button] { return button->text(); }, [button](const QString& s) { button->setText(s); });
}

void gridColumnTitles(QObject* object, const TextTranslation& t)
{
    auto* grid = static_cast<TDBGridBr*>(object);
    for (int i = 0; i < grid->ColumnCount(); ++i)
        translateText(t, [grid, i] { return grid->ColumnTitle(i); }, [grid, i](const QString& s) { grid->setColumnTitle(i, s); });
}

void listItems(QObject* object, const TextTranslation& t)
{
    auto* list = static_cast<QListWidget*>(object);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        translateText(t, [item] { return item->text(); }, [item](const QString& s) { item->setText(s); });
    }
}

// ---- The class table: the first row that matches decides ----

struct ControlRow {
    bool (*matches)(const QObject*);
    void (*translate)(QObject*, const TextTranslation&);
};

const ControlRow kRows[] = {
    {IsForm, formCaption},
    {isA<QAction>, actionCaption},   // actions and menu items (a menu's title is its menu action)
    {isA<QGroupBox>, groupBoxTitle}, // group boxes and radio groups (their buttons come in their own turn)
    {isA<QLabel>, labelText},
    {isA<TPanel>, panelCaption},
    {isTabPage, tabText},
    {isA<QCheckBox>, buttonText},
    {isA<QRadioButton>, buttonText},
    {isA<QPushButton>, buttonText},
    {isA<TDBGridBr>, gridColumnTitles},
    {isA<QListWidget>, listItems},
};

void translateObject(QObject* object, const TextTranslation& t)
{
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (showsAnAction(widget))
            return;
        translateText(t, [widget] { return widget->toolTip(); }, [widget](const QString& s) { widget->setToolTip(s); });
    }
    for (const ControlRow& row : kRows)
        if (row.matches(object)) {
            row.translate(object, t);
            return;
        }
}

// A field's label is written back only when its translation is not empty.
void translateField(TField& field, const TextTranslation& t)
{
    const std::string label = field.DisplayLabel();
    const std::string translated = t(label);
    if (!translated.empty() && translated != label)
        field.setDisplayLabel(translated);
}

} // namespace

void TranslateComponentTexts(const FormComponent& component, const TextTranslation& translation)
{
    if (component.field)
        translateField(*component.field, translation);
    else if (component.object)
        translateObject(component.object, translation);
}

} // namespace kv::uikit
