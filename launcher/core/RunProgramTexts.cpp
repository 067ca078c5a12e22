/*
 * Turns a shell answer into the Spanish detail text shown beside a failed start, by looking it up
 * in a fixed table built once on the first call.
 */
#include "launcher/core/RunProgram.h"

#include <map>

namespace kv::launcher {

std::string ShellResultDetail(std::intptr_t result)
{
    // The user reads these under "Fallo al Ejecutar el Programa": in the suite's language.
    static const std::map<std::intptr_t, const char*> details{
        {0, "El sistema operativo no tiene memoria ni recursos suficientes."},
        {2, "No se encontró el archivo indicado."},
        {3, "No se encontró la ruta indicada."},
        {5, "El sistema operativo denegó el acceso al archivo indicado."},
        {8, "No hay memoria suficiente para completar la operación."},
        {11, "El archivo ejecutable no es válido."},
        {26, "Se produjo una infracción de uso compartido."},
        {27, "La asociación del nombre de archivo está incompleta o no es válida."},
        {28, "La transacción DDE no pudo completarse porque se agotó el tiempo de espera."},
        {29, "La transacción DDE falló."},
        {30, "La transacción DDE no pudo completarse porque se estaban procesando otras transacciones DDE."},
        {31, "No hay ninguna aplicación asociada a la extensión del nombre de archivo."},
    };
    const auto found = details.find(result);
    // Any answer the table lacks, such as 4 or a success above 32, falls back to "Error no
    // especificado".
    return found != details.end() ? found->second : "Error no especificado";
}

} // namespace kv::launcher
