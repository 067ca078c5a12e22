/*
 * Holds the two legal notices as constant text. Each cites its country's intellectual property law
 * and the international treaties, allows use only under a valid licence, forbids copying,
 * distribution and alteration without the holder's written consent, and warns of civil and
 * criminal penalties.
 */
#include "launcher/ui/AboutNotices.h"

namespace kv::launcher {

// Paragraphs are separated by "\n\n", so a plain-text widget shows three paragraphs.
const char* const ArgentineNotice =
    "Este programa de computación está protegido por la Ley 11.723 de Propiedad Intelectual de la "
    "República Argentina y por los tratados internacionales en la materia.\n\n"
    "Su uso está permitido solamente a quien haya obtenido una licencia válida y en los términos de "
    "esa licencia. Queda prohibida la reproducción, copia, distribución, modificación, ingeniería "
    "inversa, alquiler o cesión del programa o de su documentación, total o parcial, sin la "
    "autorización previa y por escrito de su titular.\n\n"
    "Quien lo reproduzca o utilice sin autorización podrá ser pasible de las sanciones civiles y "
    "penales que establece la ley.";

// Has the same three-paragraph layout as the Argentine notice and cites the Chilean law by its
// number.
const char* const ChileanNotice =
    "Este programa computacional está protegido por la Ley N° 17.336 sobre Propiedad Intelectual de "
    "la República de Chile y por los tratados internacionales vigentes.\n\n"
    "Sólo puede usarlo quien cuente con una licencia de uso válida, y únicamente en las condiciones "
    "que ella establece. Se prohíbe reproducir, copiar, distribuir, adaptar, descompilar, arrendar "
    "o ceder el programa o su documentación, en todo o en parte, sin autorización previa y por "
    "escrito de su titular.\n\n"
    "La reproducción o el uso no autorizados pueden dar lugar a las acciones civiles y penales que "
    "contempla la ley.";

} // namespace kv::launcher
