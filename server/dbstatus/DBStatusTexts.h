#pragma once
// The texts of the company database status check: the four status letters, the six functions the
// maintenance tool leaves in a company database, the verdicts' messages and the statements the
// check runs (SQL Server's dialect; the dialect pass or the alternatives in DBStatusDialect adapt
// them). Plain data in DBStatusTexts.cpp.

#include <string_view>

namespace kv::dbstatus {

// Status letters. Only an upper-case "Z" is sound.
extern const std::string_view kStatusSound;          // "Z"
extern const std::string_view kStatusNotChecked;     // "P"
extern const std::string_view kStatusCheckFailed;    // "K"
extern const std::string_view kStatusFailOnInstall;  // "I"

// The status functions, as the maintenance tool names them.
extern const std::string_view kFnDataProvider;
extern const std::string_view kFnAttributes;
extern const std::string_view kFnGetAccess;
extern const std::string_view kFnAllowAccess;
extern const std::string_view kFnStructureInf;
extern const std::string_view kFnGetErrors;
// All six, fn_DataProvider first.
extern const std::string_view kStatusFunctions[6];

// Messages of the verdicts; the first takes the provider's message in place of %s.
extern const std::string_view kMsgLoginFailed;
extern const std::string_view kMsgNoFunctionChecker;
extern const std::string_view kMsgNotChecked;
extern const std::string_view kMsgCheckFailed;
extern const std::string_view kMsgFailOnInstall;
extern const std::string_view kMsgDataCheckError;

// Statement pieces, byte for byte as SQL Server receives them.
extern const std::string_view kSqlFindFunction;       // "select * from sysobjects where name = "
extern const std::string_view kSqlCallPrefix;         // "SELECT dbo."
extern const std::string_view kSqlCallSuffix;         // "()"
extern const std::string_view kSqlDbOption;           // "EXEC SP_DBOPTION @dbname = "
extern const std::string_view kSqlOptName;            // ", @optname = "
extern const std::string_view kSqlOptValueOff;        // ", @optvalue = 'OFF'"
extern const std::string_view kAutoCloseOption;       // "AutoClose"
extern const std::string_view kCurrentSettingField;   // "CurrentSetting"
extern const std::string_view kSqlUseMasterAfterOption;   // "use master"
extern const std::string_view kSqlUseMasterAfterCheck;    // "Use master"

} // namespace kv::dbstatus
