/*
 * Each function throws EKovexControl with a catalogue code, a Spanish message and the catalogue's
 * arguments, and none of them returns.
 */
#include "platform/dataset/FieldErrors.h"

#include "platform/result/PlatformExceptions.h"

#include <string>

namespace kv::field_errors {

void InvalidDateTime(std::string_view kind, std::string_view text)
{
    std::string message = "La ";
    // For kind "fecha" and text "99/99", the message is "La fecha 99/99 ingresada es inválida" and
    // the arguments are "fecha~99/99".
    message.append(kind).append(" ").append(text).append(" ingresada es inválida");
    std::string arguments(kind);
    arguments.append("~").append(text);
    throw EKovexControl(1248, std::move(message), std::move(arguments));
}

void InvalidValue() { throw EKovexControl(1253, "El valor ingresado es incorrecto", ""); }

void DateOutOfRange()
{
    throw EKovexControl(1270, "La fecha está fuera del rango admitido por la base de datos.", "");
}

void EmptyDateRefused() { throw EKovexControl(1300, "El campo no permite fecha vacia.", ""); }

// Periods and hour counts share code 1301, and only the argument text tells them apart.
void InvalidPeriod() { throw EKovexControl(1301, "El formato del período ingresado es invalido.", "del período"); }

void InvalidHourCount() { throw EKovexControl(1301, "El formato de hora ingresado es invalido.", "de hora"); }

} // namespace kv::field_errors
