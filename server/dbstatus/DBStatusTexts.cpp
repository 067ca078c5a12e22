/*
 * Holds the plain data that DBStatusTexts.h declares, as namespace-scope views of string literals.
 * The check and the status writer read these pieces and build their statements from them, and the
 * dialect pass adapts the SQL Server texts for the other databases.
 */
#include "server/dbstatus/DBStatusTexts.h"

namespace kv::dbstatus {

// Each letter is compared as a whole one-character string against StatusLetter's result, so case
// matters: "z" is not sound.
const std::string_view kStatusSound = "Z";
const std::string_view kStatusNotChecked = "P";
const std::string_view kStatusCheckFailed = "K";
const std::string_view kStatusFailOnInstall = "I";

const std::string_view kFnDataProvider = "fn_DataProvider";
const std::string_view kFnAttributes = "fn_Attributes";
const std::string_view kFnGetAccess = "fn_GetAccess";
const std::string_view kFnAllowAccess = "fn_AllowAccess";
const std::string_view kFnStructureInf = "fn_StructureInf";
const std::string_view kFnGetErrors = "fn_GetErrors";
// The array repeats the six literals instead of referring to the constants above, so a renamed
// function must change in both places; WriteDatabaseStatus relies on kFnDataProvider comparing
// equal to one entry.
const std::string_view kStatusFunctions[6] = {"fn_DataProvider", "fn_Attributes",   "fn_GetAccess",
                                              "fn_AllowAccess",  "fn_StructureInf", "fn_GetErrors"};

// Format fills %s with the text of the exception caught while opening the connection, which is the
// only argument it is given.
const std::string_view kMsgLoginFailed = "No se pudo conectar a la base de datos (%s)";
const std::string_view kMsgNoFunctionChecker =
    "La base de datos no posee la información de estado. Ejecute Kovex Velmor para solucionar este problema.";
const std::string_view kMsgNotChecked =
    "La base de datos no fue verificada. Ejecute Kovex Velmor para solucionar este problema.";
const std::string_view kMsgCheckFailed = "La base de datos posee errores en su estructura.";
const std::string_view kMsgFailOnInstall = "El instalador detectó que la base de datos posee errores en su estructura.";
const std::string_view kMsgDataCheckError = "La información de estado de la base de datos no posee un valor reconocido. "
                                            "Ejecute Kovex Velmor para solucionar este problema.";

// Ends with "= " so the caller can append a SqlQuoted name directly; one or more rows in the
// result means the function exists.
const std::string_view kSqlFindFunction = "select * from sysobjects where name = ";
const std::string_view kSqlCallPrefix = "SELECT dbo.";
const std::string_view kSqlCallSuffix = "()";
// The option statement is assembled as this prefix, the quoted catalog, kSqlOptName and the quoted
// option; appending kSqlOptValueOff turns that query into the command that sets the option.
const std::string_view kSqlDbOption = "EXEC SP_DBOPTION @dbname = ";
const std::string_view kSqlOptName = ", @optname = ";
const std::string_view kSqlOptValueOff = ", @optvalue = 'OFF'";
const std::string_view kAutoCloseOption = "AutoClose";
const std::string_view kCurrentSettingField = "CurrentSetting";
// The two use-master texts differ only in case, which SQL Server keywords ignore; each caller
// passes its own text to LeaveAndClose.
const std::string_view kSqlUseMasterAfterOption = "use master";
const std::string_view kSqlUseMasterAfterCheck = "Use master";

} // namespace kv::dbstatus
