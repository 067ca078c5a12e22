#pragma once
// The components a window owns, in the order of its component list: its descendants, depth first in
// creation order, down to and including a Frame or another window (their own components are theirs);
// after a dataset component, the fields of its dataset. Qt's inner parts of a control ("qt_..."
// objects: a tab widget's bar, a scroll area's bars) are not the window's components, but the two
// that hold the window's own controls (a tab widget's pages, a scroll area's viewport) are walked.

#include <QObject>

#include <string>
#include <vector>

namespace kv {
class TField;
}

namespace kv::uikit {

// One entry of a window's component list: a Qt object or a dataset field.
struct FormComponent {
    FormComponent(QObject* object) : object(object) {}   // NOLINT: either kind stands for a component
    FormComponent(TField* field) : field(field) {}       // NOLINT

    QObject* object = nullptr;
    TField* field = nullptr;

    // The component's name: the object's name, or the dataset's name followed by the field name.
    std::string Name() const;
};

std::vector<FormComponent> OwnedComponents(QObject* form);

// A window of its own (a top-level widget or a dialog), not a menu or another pop-up.
bool IsForm(const QObject* object);

} // namespace kv::uikit
