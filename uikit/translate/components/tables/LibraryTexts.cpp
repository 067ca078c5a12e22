// The texts of the component library: resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
constexpr ComponentText kLibraryTexts[] = {
    {"library.cantCreateTheRegistryKey", "Can't create the registry key: \\%s", "No se puede crear la clave de registro: \\%s"},
    {"library.cantOpenTheRegistryKey", "Can't open the registry key: \\%s", "No se puede abrir la clave de registro: \\%s"},
    {"library.errorStoreObject", "Error store %s object", "Error almacenando el objeto %s"},
    {"library.invalidPropertyElement", "Invalid property element: %s", "Elemento de propiedad inválido: %s"},
    {"library.cantCreateTheStyleRepository", "Can't create the Style Repository", "No se puede crear el Repositorio de Estilos"},
};
} // namespace

std::span<const ComponentText> libraryTexts() { return kLibraryTexts; }

} // namespace kv
