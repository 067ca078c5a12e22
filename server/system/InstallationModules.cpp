/*
 * Runs one read-uncommitted query for the distinct module numbers of root menu options and returns
 * them as decimal text, each followed by a newline.
 */
#include "server/system/InstallationModules.h"

#include "platform/db/DbVariants.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"

namespace kv::system {

namespace {

constexpr const char* kRootModules =
    "Select Distinct NumeroModulo From OpcionMenu Where IdOpcionMenuPadre is null and NumeroModulo is not null "
    "Order by NumeroModulo";

} // namespace

std::string InstallationModules(dictionary::TTalvo_DictionaryMtsR& module)
{
    std::string modules;
    RecordsetRef rows = module.OpenQuery(kRootModules, dictionary::adXactReadUncommitted);
    // A missing, closed or empty recordset gives the empty text rather than an error.
    if (!rows || rows->State() != adStateOpen || rows->RecordCount() == 0) return modules;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        modules += std::to_string(VarToInt(rows->Value(0))) + "\n";
    return modules;
}

} // namespace kv::system
