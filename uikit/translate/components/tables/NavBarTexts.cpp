// The texts of the navigation bar: resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
constexpr ComponentText kNavBarTexts[] = {
    {"navBar.configureButtons", "Configure buttons", "Configurar botones"},
    {"navBar.invalidGroupControlParent", "Invalid the TdxNavBarGroupControl parent or group.", "Padre o grupo no válido para TdxNavBarGroupControl."},
    {"navBar.cannotFindViewWithID", "Cannot find view with ID = %d.", "No se puede encontrar la vista número: %d."},
    {"navBar.idOfViewIsAlreadyExists", "ID of view = %d is already exists.", "La vista número: %d ya existe."},
    {"navBar.showMoreButtons", "Show &More Buttons", "Mostrar &mas botones"},
    {"navBar.showFewerButtons", "Show &Fewer Buttons", "Mostrar me&nos botones"},
    {"navBar.addOrRemoveButtons", "&Add or Remove Buttons", "&Agregar o quitar botones"},
};
} // namespace

std::span<const ComponentText> navBarTexts() { return kNavBarTexts; }

} // namespace kv
