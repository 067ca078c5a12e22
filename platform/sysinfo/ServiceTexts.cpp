/*
 * Holds the Spanish texts of the service check and turns a ServiceStateCode into the state word
 * shown inside kServiceNotRunningFormat.
 */
#include "platform/sysinfo/ServiceTexts.h"

namespace kv::sysinfo {

const char* const kServiceNotQueryable =
    "No fue posible evaluar el estado del Servicio de Información del Sistema. \r\n"
    "Es necesario instalar y activar el servicio para que esta aplicación funcione \r\n"
    "adecuadamente.";

const char* const kServiceNotRunningFormat =
    "El Servicio de Información del Sistema se encuentra en estado %s. \r\n"
    "Es necesario activar el servicio para que esta aplicación funcione adecuadamente.";

std::string ServiceStateWord(int state)
{
    // The array is indexed by ServiceStateCode from 0 to 7; running (4) has an empty word, and any
    // code outside that range gets words[0].
    static const char* const words[] = {"desconocido", "detenido", "pendiente de inicio", "pendiente de detenerse",
                                        "", "pendiente de continuar", "pendiente de pausado", "pausado"};
    return state >= 0 && state <= 7 ? words[state] : words[0];
}

} // namespace kv::sysinfo
