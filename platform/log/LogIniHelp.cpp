// The text of the help block at the top of Log.Ini. Each entry is the inside of one framed line;
// LogIni.cpp adds the frames and the padding.

#include "platform/log/LogIniHelp.h"

namespace kv::logini {

// Each entry becomes one framed line of 75 characters, so it must stay within 71 characters:
// framed pads short lines but never cuts long ones. Accented letters count as one character each,
// and an empty entry gives a blank framed line.
const std::string_view helpIntroduction[] = {
    "",
    "  Este archivo se crea automáticamente cuando no existe y configura",
    "  los mensajes que se escriben a través de LogFile (TLogFile).",
    "",
    "  La primera vez que la aplicación escribe en el log se crea la",
    "  sección [GLOBAL] con todas las variables en su valor por defecto.",
    "",
    "  La configuración se puede especializar con una sección con el",
    "  nombre del proceso que escribe en el log, y más específicamente",
    "  con una sección con el nombre del proceso, \"_\" y el identificador",
    "  del proceso (ID en el menu ó ID del proceso).",
    "",
    "  Ejemplo:",
    "      [GLOBAL]",
    "      Archivo_Texto_Nivel=1",
    "      [MiAplicacion]",
    "      Archivo_Texto_Nivel=3",
    "      [MiAplicacion_Ventas]",
    "      Archivo_Texto_Nivel=12",
    "      Archivo_Texto_Mostrar_Usuario=1",
    "",
    "  Opciones:",
    "",
    "  Debug_Activo: habilita (1) o deshabilita (0) la escritura del log.",
    "      Debug_Activo = 1 (valor por defecto)",
    "  Archivo_Texto_Nivel = 1 (valor por defecto)",
    "      Mensajes que se escriben en el archivo de texto (ver la tabla).",
    "  Archivo_Texto_Mostrar_Usuario = 0  (valor por defecto)",
    "      1 agrega el usuario (DOMINIO\\USUARIO) a cada línea.",
    "  Archivo_Texto_Tamaño_Maximo = 1024 (valor por defecto)",
    "      Tamaño máximo del archivo en kilobytes; al superarlo el archivo",
    "      se renombra con la extensión .bak (0 = sin límite).",
    "  Archivo_Texto_Directorio = Directorio actual (valor por defecto)",
    "  Archivo_Texto_Nombre = MyApplication.Log (valor por defecto)",
    "  Archivo_Texto_Identacion = \" \"",
    "      Texto usado para indentar los mensajes entre ltStart y ltDown.",
    "  Visor_Sucesos_Nivel = 2048 (valor por defecto)",
    "      Mensajes que se envían al visor de sucesos (ver la tabla).",
    "  Visor_Sucesos_Mostrar_Usuario = 0",
    "  Visor_Sucesos_Origen = MyApplication  (valor por defecto)",
    "",
    "  Tabla de valores de debug",
    "",
};
// The header declares these arrays without a bound, so HelpBlock cannot take their size. These
// counts follow the arrays when entries are added or removed.
const std::size_t helpIntroductionCount = std::size(helpIntroduction);

// The values repeat the level bits of logTypes in LogTypes.cpp, and kinds that share a bit share a
// row. HelpBlock shows each value as twelve binary digits and in decimal, so a value must stay
// below 4096.
const HelpRow helpLevelRows[] = {
    {"ltForced", 0},
    {"ltError, ltFail", 1},
    {"ltStart, ltDown", 2},
    {"ltAudit", 4},
    {"ltMsg", 8},
    {"ltTCPIP", 16},
    {"ltTech", 32},
    {"ltTime", 64},
    {"ltTermLogIn, tTermLogOff", 128},
    {"ltAppIn, ltAppOff", 256},
    {"ltUserLogin, ltUserLogOff", 512},
    {"ltCoLogin, ltCoLogOff", 1024},
    {"ltEventViewer", 2048},
};
const std::size_t helpLevelRowCount = std::size(helpLevelRows);

// Printed after the level table and before the closing rule of asterisks.
const std::string_view helpUsage[] = {
    "",
    "  Los niveles se suman para combinar mensajes. Ejemplo:",
    "      Archivo_Texto_Nivel = 12, es decir",
    "      ltAudit(4) + ltMsg(8)",
    "",
};
const std::size_t helpUsageCount = std::size(helpUsage);

} // namespace kv::logini
