/*
 * Builds a window's component list by a recursive walk over QObject children, adding each
 * dataset's fields right after its DataSetComponent. collect skips Qt's "qt_" parts, except the
 * tab page stack and the scroll viewport, which it walks through without listing. A Frame or
 * window is listed but not entered. Name gives the text that the translation error reports for a
 * component.
 */
#include "uikit/translate/forms/FormComponents.h"

#include "uikit/Frame.h"
#include "uikit/translate/forms/DataSetComponent.h"
#include "runtime/dataset/DataSet.h"

#include <QWidget>

namespace kv::uikit {
namespace {

bool isInnerPart(const QObject* object)
{
    return object->objectName().startsWith(QLatin1String("qt_"));
}

// Only these two inner parts hold controls the window placed there itself. Any other "qt_" object
// is dropped together with its subtree.
bool holdsOwnersControls(const QObject* object)
{
    return object->objectName() == QLatin1String("qt_tabwidget_stackedwidget")
        || object->objectName() == QLatin1String("qt_scrollarea_viewport");
}

// Frames and other windows own what they hold.
bool ownsItsChildren(const QObject* object)
{
    return qobject_cast<const Frame*>(object) || IsForm(object);
}

void collect(QObject* parent, std::vector<FormComponent>& out)
{
    for (QObject* child : parent->children()) {
        if (isInnerPart(child)) {
            if (holdsOwnersControls(child))
                collect(child, out);
            continue;
        }
        out.emplace_back(child);
        if (auto* holder = qobject_cast<DataSetComponent*>(child))
            for (int i = 0; i < holder->dataSet().FieldCount(); ++i)
                out.emplace_back(&holder->dataSet().Fields(i));
        // Checked after the child is listed, so a frame or owned dialog is itself a component
        // while its children are not.
        if (!ownsItsChildren(child))
            collect(child, out);
    }
}

} // namespace

std::string FormComponent::Name() const
{
    if (object)
        return object->objectName().toStdString();
    const TDataSet* dataSet = field->DataSet();
    // A field without a dataset gives its bare field name. For example, dataset "cdsEmpleados"
    // with field "LOCALIDAD" gives "cdsEmpleadosLOCALIDAD".
    return (dataSet ? dataSet->Name() : std::string()) + field->FieldName();
}

bool IsForm(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow()
        && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog);
}

std::vector<FormComponent> OwnedComponents(QObject* form)
{
    std::vector<FormComponent> components;
    collect(form, components);
    return components;
}

} // namespace kv::uikit
