#pragma once
// The statement texts of the dictionary readers, in the SQL Server dialect, as plain data
// (DictionaryStatements.cpp). A "?" stands where a caller's text is bound; the pieces that end in
// "Head" are completed by the reader. Private to this folder, and to the schema tests that run every
// statement against the dictionary schema.

#include <string>

namespace kv::dictionary::statements {

// Dictionary load.
extern const char* const kDomains;
extern const char* const kServersShapedHead;     // + " Where " + filter
extern const char* const kServersShapedTail;
extern const char* const kServersPlainHead;      // + " Where " + filter
extern const char* const kServersPlainTail;
extern const char* const kServersNeither;
extern const char* const kServersBoth;
extern const char* const kServersDatabase;
extern const char* const kServersApplication;
extern const char* const kUsers;
extern const char* const kCompanies;
extern const char* const kRoles;
extern const char* const kUpdateSources;
extern const char* const kAdmAccess;
extern const char* const kProcessesHead;         // + module list
extern const char* const kSystemVersion;

// The roles shaped for the dictionary load: one row a role with its process numbers aggregated in
// NumerosAtributo. SQL Server's text, and the texts PostgreSQL and SQLite run in its place.
extern const char* const kRolesToLoad;
extern const char* const kRolesToLoadPostgreSql;
extern const char* const kRolesToLoadSqlite;

// The seven selects of the business-object files: kind, the table that names it, the join.
struct DllFileSelect {
    const char* kind;
    const char* nameColumn;
    const char* table;
    const char* join;
};
extern const DllFileSelect kDllFileSelects[7];
extern const char* const kDllFilesOrder;
// The seven selects joined by UNION and ordered; the new schema finds the class in COMPONENTECOMPLUS.
std::string DllFiles(bool newSchema);

// Sign-on and labels.
extern const char* const kRolesByUserHead;       // + user id + " and Permiso.IdEmpresa=" + company id
extern const char* const kRolesByUserCompany;
extern const char* const kUserCompanies;
extern const char* const kValidateUser;
extern const char* const kValidateUserEx;        // + user id
extern const char* const kChangePassword;        // + user id
extern const char* const kFieldsLabel;
extern const char* const kDatasetLabel;
extern const char* const kIsolationLevel[4];     // read uncommitted, read committed, repeatable, serializable

// Menus.
extern const char* const kTotalAccess;           // user id, company id: see the reader
extern const char* const kAccessId;
extern const char* const kEmptyMenuItems;
extern const char* const kModulesTotal;          // + module list + kModulesVisible
extern const char* const kModulesByRole;         // user id, company id, module list: see the reader
extern const char* const kModulesVisible;
extern const char* const kModulesOrder;
extern const char* const kMenuColumns;
extern const char* const kMenuTotalFrom;         // + access id
extern const char* const kMenuByRoleFrom;        // user id, company id, access id: see the reader
// The rows of kMenuByRoleFrom under the same conditions and order, with the roles checked per
// option of the menu: what SQLite and PostgreSQL run in its place.
extern const char* const kMenuByRoleFromExists;  // user id, company id, access id
extern const char* const kMenuAdmin;             // access id, module number: see the reader

// Metadata.
extern const char* const kMasksFirst;            // + F + kMasksSecond + F + kMasksTail
extern const char* const kMasksSecond;
extern const char* const kMasksTail;
extern const char* const kCompanyConfig;         // + " Where " + condition + kCompanyConfigOrder
extern const char* const kCompanyConfigOrder;
extern const char* const kAdditionalFields;
extern const char* const kBusinessObjectsNew;
extern const char* const kBusinessObjectsOld;
extern const char* const kLogicalComponents;
extern const char* const kProcessMetaInfo;
extern const char* const kLookUpParentNew;
extern const char* const kLookUpParentOld;
extern const char* const kLookUpChild;
extern const char* const kSystemTableHead;
extern const char* const kSystemTableChild;
extern const char* const kToolbarMenu;           // + menu option id
extern const char* const kDatasets;
extern const char* const kFields;
extern const char* const kAsociatedProcesses;    // + menu option id
extern const char* const kLookupFields;
extern const char* const kFilesList;

} // namespace kv::dictionary::statements
