// The texts of the bars (the rows kept; see ComponentTextTables.cpp): resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
constexpr ComponentText kBarTexts[] = {
    {"bars.selectValue", "Select value", "Seleccione un valor"},
    {"bars.ok", "OK", "Aceptar"},
    {"bars.cancel", "Cancel", "Cancelar"},
    {"bars.ok2", "OK", "Aceptar"},
    {"bars.cancel2", "Cancel", "Cancelar"},
    {"bars.black", "Black", "Negro"},
    {"bars.maroon", "Maroon", "Marron"},
    {"bars.green", "Green", "Verde"},
    {"bars.olive", "Olive", "Oliva"},
    {"bars.navy", "Navy", "Azul marino"},
    {"bars.purple", "Purple", "Púrpura"},
    {"bars.teal", "Teal", "Cerceta"},
    {"bars.gray", "Gray", "Gris"},
    {"bars.silver", "Silver", "Plata"},
    {"bars.red", "Red", "Rojo"},
    {"bars.lime", "Lime", "Lima"},
    {"bars.yellow", "Yellow", "Amarillo"},
    {"bars.blue", "Blue", "Azul"},
    {"bars.fuchsia", "Fuchsia", "Fucsia"},
    {"bars.aqua", "Aqua", "Aqua"},
    {"bars.white", "White", "Blanco"},
    {"bars.automatic", "(automatic)", "(Automático)"},
    {"bars.custom", "(custom)", "(Personalizado)"},
    {"bars.today", "Today", "Hoy"},
    {"bars.clear", "Clear", "Limpiar"},
    {"bars.selectTheDate", "Select the date", "Seleccione la fecha"},
    {"bars.selectItem", "Select item", "Seleccione el ítem"},
    {"bars.enterValue", "Enter value", "Ingrese el valor"},
    {"bars.confirmResetToolbar", "Are you sure you want to reset the changes made to the '%s' toolbar?", "¿Está seguro que desea restaurar los cambios realizados a la barra '%s'?"},
    {"bars.thisWillDeleteTheRecordOfThe", "This will delete the record of the commands you've used in this application and restore the default set of visible commands to the menus and toolbars. It will not undo any explicit customizations.   Are you sure you want to proceed?", "Esto borrará el registro de los comandos que ha utilizado en esta aplicación y reestablece el conjunto de comandos visibles a los menúes y barras de herramientas. No se podrá deshacer ésta operación. ¿Está seguro que desea continuar?"},
    {"bars.aControlShouldContainOnlyASingle", "A control should contain only a single TdxBarManager", "Un formulario puede contener sólo un TdxBarManager"},
    {"bars.managerOwnerNotWinControl", "TdxBarManager should have TWinControl as its Owner", "El Parent del TdxBarManager debe ser un TWinControl"},
    {"bars.thereAreNoTdxBarManagersAvailable", "There are no TdxBarManagers available", "No hay TdxBarManagers"},
    {"bars.confirmDeleteToolbar", "Are you sure you want to delete the '%s' toolbar?", "¿Está seguro que desea borrar la barra '%s'?"},
    {"bars.confirmDeleteSelectedToolbars", "Are you sure you want to delete selected toolbars?", "¿Está seguro que desea borrar la barra seleccionada?"},
    {"bars.confirmDeleteCategory", "Are you sure you want to delete the '%s' category?", "¿Está seguro que desea borrar la categoría '%s'?"},
    {"bars.confirmDeleteCategoryCommands", "Are you sure you want to delete all commands in the '%s' category?", "¿Está seguro que desea borrar los comandos en la categoría '%s'?"},
    {"bars.aCommandNameCannotBeBlankPlease", "A command name cannot be blank. Please enter a name.", "El nombre de un comando no puede quedar vacío. Por favor, ingrese un nombre."},
    {"bars.aToolbarNamedAlreadyExistsTypeAnother", "A toolbar named '%s' already exists. Type another name.", "Ya existe una barra llamada '%s'. Por favor ingrese otro nombre."},
    {"bars.youCannotCreateRecursiveGroups", "You cannot create recursive groups", "No puede crear grupos recursivos."},
    {"bars.newItem", "New Item", "Nuevo ítem"},
    {"bars.newSeparator", "New Separator", "Nuevo separador"},
    {"bars.newButton", "New Button", "Nuevo botón"},
    {"bars.newSubItem", "New SubItem", "Nuevo subítem"},
    {"bars.addSubItem", "Add &SubItem", "Agregar &Subítem"},
    {"bars.addButton", "Add &Button", "Agregar &Botón"},
    {"bars.addSeparator", "Add &Separator", "Agregar &Separador"},
    {"bars.addItem", "Add &Item", "Agregar &Item"},
    {"bars.addCxEditItem", "Add &cxEditItem", "Agregar &cxEditItem"},
    {"bars.addGroupButton", "Add Gro&upButton", "Agregar Gro&upButton"},
    {"bars.deleteItem", "Delete Item", "Borrar Item"},
    {"bars.deleteLink", "Delete Link", "Borrar vínculo"},
    {"bars.reset", "&Reset", "Restablecer"},
    {"bars.delete", "&Delete", "Eliminar"},
    {"bars.name", "&Name:", "&Nombre"},
    {"bars.caption", "&Caption:", "&Título"},
    {"bars.group", "Group", "Agrupar"},
    {"bars.ungroup", "Ungroup", "Desagrupar"},
    {"bars.rename", "Rename...", "Renombar..."},
};
} // namespace

// The span views a constant array with static storage, so the view stays valid for the whole run.
// Its size is what TTableTranslator iterates and what components() declares, and packTotal minus
// this size is the count the inventory gives a reason for. Texts with '%s' are read through
// formatComponentText, which hands them to Format with the arguments, so each Spanish text needs
// the same markers in the same order as its English one.
std::span<const ComponentText> barTexts() { return kBarTexts; }

} // namespace kv
