// The menu readers: the modules a user may open in a company and the options of one module, as a
// flattened tree or, with a search text, as a flat list of leaves; the administration menus.

#include "runtime/text/Text.h"
#include "server/dictionary/DictionaryStatements.h"
#include "server/dictionary/MenuTree.h"
#include "server/dictionary/ReaderFrame.h"

namespace kv::dictionary {

namespace st = statements;

namespace {

constexpr std::int32_t kDefaultAccessId = 1;

bool IsBlankVariant(const Variant& v) { return v.isEmpty() || v.isNull(); }

// The options under each listed id, depth-first, into `target`.
void CopySubtrees(Recordset& source, Recordset& target, const char* levelFilter)
{
    if (source.RecordCount() == 0) return;
    source.setFilter(levelFilter);
    const std::vector<std::string> ids = ListMenuIds(source);
    MenuTree tree(source);
    for (const std::string& id : ids) tree.CopyMenuSubtree(target, id);
}

void MoveToFirst(Recordset& rows)
{
    if (rows.RecordCount() > 0) rows.MoveFirst();
}

// SQL Server runs the menu of a user's roles as written; SQLite and PostgreSQL run its equivalent
// that checks the roles per option of the menu, which their planners answer from the module's
// options instead of from every option the roles open.
const char* MenuByRoleFrom(DatabaseType type)
{
    return type == DatabaseType::MSSQL ? st::kMenuByRoleFrom : st::kMenuByRoleFromExists;
}

} // namespace

bool TTalvo_DictionaryMtsR::IsTotalAccess(std::int32_t UserId, std::int32_t CompanyId)
{
    statement_ = Fill(st::kTotalAccess, {std::to_string(UserId), std::to_string(CompanyId)});
    return CountRecords(statement_) > 0;
}

std::int32_t TTalvo_DictionaryMtsR::GetAccessID()
{
    try {
        statement_ = st::kAccessId;
        RecordsetRef rows = OpenQuery(statement_, adXactReadUncommitted);
        if (rows && !rows->Eof()) return rows->Value("IDAtributo").toInt32();
    } catch (...) {
        // The access attribute then is the platform's default one; the failure is not reported.
    }
    return kDefaultAccessId;
}

RecordsetRef TTalvo_DictionaryMtsR::MakeEmptyMenuItems()
{
    statement_ = st::kEmptyMenuItems;
    RecordsetRef items = VarToRecordsetRef(OpenRecordset(statement_, adXactReadUncommitted, false, false));
    if (!items) throw EDatabaseError("CommandText does not return a result set");
    return items;
}

void TTalvo_DictionaryMtsR::GetModules(const std::string& UserName, const std::string& CompanyName,
                                       const std::string& TerminalName, std::int32_t UserId, std::int32_t CompanyId,
                                       const std::string& Modules, Variant& Data, Variant& Value)
{
    Read("GetModules", {UserName, CompanyName, TerminalName}, Value, [&] {
        const std::string list = ModuleListText(Modules);
        std::string sql = IsTotalAccess(UserId, CompanyId)
                              ? Fill(st::kModulesTotal, {list})
                              : Fill(st::kModulesByRole, {std::to_string(UserId), std::to_string(CompanyId), list});
        statement_ = sql + st::kModulesVisible + st::kModulesOrder;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetMenuItems(const std::string& UserName, const std::string& CompanyName,
                                         const std::string& TerminalName, std::int32_t UserId,
                                         std::int32_t CompanyId, std::int32_t ModuleNumber, const Variant& Filter,
                                         bool IsTalvoWeb, const std::string& Modules, Variant& Data, Variant& Value)
{
    Read("GetMenuItems", {UserName, CompanyName, TerminalName}, Value, [&] {
        RecordsetRef items = MakeEmptyMenuItems();
        Data = Variant(ObjectRef(items));
        const bool searching = !IsBlankVariant(Filter);
        if (ModuleNumber == 0 && !searching) return;

        std::string conditions;
        std::string order = " Order by O.Nivel, O.OrdenEnNivel ";
        std::vector<Variant> parameters;
        if (ModuleNumber > 0) {
            conditions = " and O.NumeroModulo = " + std::to_string(ModuleNumber);
            if (IsTalvoWeb) conditions += " and (O.SoportaHTML = 'S' or O.EsUltimoNodo = 'N') ";
        }
        if (searching) {
            // The search text is bound; its own "%" and "_" keep their LIKE meaning.
            conditions += " and O.DescripcionMenu Like ? and (O.EsUltimoNodo = 'S') ";
            parameters.emplace_back("%" + VarToStr(Filter) + "%");
            order = " Order by O.DescripcionMenu, O.NumeroModulo ";
        }
        const std::string access = std::to_string(GetAccessID());
        // The access check connected the module: its connection has the dictionary's type.
        const std::string from =
            IsTotalAccess(UserId, CompanyId)
                ? Fill(st::kMenuTotalFrom, {access})
                : Fill(MenuByRoleFrom(connection_.Connection().Type()),
                       {std::to_string(UserId), std::to_string(CompanyId), access});
        statement_ = st::kMenuColumns + from + " and pa.NumeroModulo in " + ModuleListText(Modules) + conditions + order;
        RecordsetRef options =
            VarToRecordsetRef(OpenRecordset(statement_, adXactReadUncommitted, false, false, std::move(parameters)));
        if (!options) throw EDatabaseError("CommandText does not return a result set");

        if (IsTalvoWeb && options->RecordCount() > 0) PruneEmptyFolders(*options);
        if (!searching) {
            CopySubtrees(*options, *items, "Nivel = 1");
        } else if (options->RecordCount() > 0) {
            for (options->MoveFirst(); !options->Eof(); options->MoveNext()) CopyMenuRow(*options, *items);
        }
        MoveToFirst(*items);
    });
}

void TTalvo_DictionaryMtsR::GetMenuItemsAdm(std::int32_t ModuleNumber, const std::string&, Variant& Data,
                                            Variant& Value)
{
    Read("GetMenuItemsAdm", {}, Value, [&] {
        RecordsetRef items = MakeEmptyMenuItems();
        Data = Variant(ObjectRef(items));
        const std::string access = std::to_string(GetAccessID());
        if (ModuleNumber != 50 && ModuleNumber != 51) return;
        statement_ = st::kMenuColumns + Fill(st::kMenuAdmin, {access, std::to_string(ModuleNumber)});
        RecordsetRef options = VarToRecordsetRef(OpenRecordset(statement_, adXactReadUncommitted, false, false));
        if (!options) throw EDatabaseError("CommandText does not return a result set");
        CopySubtrees(*options, *items, "Nivel = 0");
        MoveToFirst(*items);
    });
}

} // namespace kv::dictionary
