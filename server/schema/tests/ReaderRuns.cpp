/*
 * Builds the list of reader statements that the schema test runs. Each Add records a reader label,
 * the finished SQL text, its bound values and how it runs. The four groups assemble texts from the
 * dictionary statements the way the readers do, using sample ids, the module list kModules, and
 * conditions made by DictionaryCondition. ReaderRuns concatenates the groups in a fixed order.
 * Several forms share one label, such as GetServersByType, so failures are told apart by the
 * printed text.
 */
#include "server/schema/tests/ReaderRuns.h"

#include "server/dictionary/DictionaryCondition.h"
#include "server/dictionary/DictionaryStatements.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace kv::schema::testing {

namespace {

namespace st = kv::dictionary::statements;
using Way = ReaderRun::Way;

// Each "%s" of a template, in order, replaced by a number or a module list, as the readers fill them.
std::string Fill(std::string_view text, std::initializer_list<std::string> values)
{
    // Copies the text between markers and puts in one value per marker, left to right. Extra
    // values are ignored; once values run out, the rest stay as "%s". For example, Fill("a=%s
    // b=%s", {"1"}) gives "a=1 b=%s".
    std::string out;
    auto value = values.begin();
    std::size_t start = 0;
    for (std::size_t at = text.find("%s"); at != std::string_view::npos && value != values.end();
         at = text.find("%s", start)) {
        out.append(text.substr(start, at - start)).append(*value++);
        start = at + 2;
    }
    return out.append(text.substr(start));
}

// A caller's condition on every column a reader lets it filter on, through the readers' own builder.
std::string Condition(std::initializer_list<std::string_view> columns, std::vector<Variant>& parameters)
{
    // Each column gets the value 1 and the same list is passed as the allowed set, so the
    // condition names every column. Sql fills parameters with the values the caller then binds.
    dictionary::DictionaryCondition condition;
    for (std::string_view column : columns)
        condition.add(std::string(column), Variant(1));
    const std::vector<std::string_view> allowed(columns);
    return condition.Sql(allowed, parameters);
}

void Add(std::vector<ReaderRun>& runs, std::string reader, std::string text, std::vector<Variant> parameters = {},
         Way way = Way::Rows)
{
    runs.push_back({std::move(reader), std::move(text), std::move(parameters), way});
}

// Used both where a template marker takes a module list and where a list follows "in".
const std::string kModules = " (10001, 10002) ";   // a module list as the readers write it

void AddLoadRuns(std::vector<ReaderRun>& runs)
{
    Add(runs, "GetDomainsInformation", st::kDomains);
    // Each server reader runs unfiltered and then with a condition on all four filterable columns,
    // placed between the head and tail of both the shaped and the plain text.
    for (bool filtered : {false, true}) {
        std::vector<Variant> parameters;
        const std::string where =
            filtered ? " Where " + Condition({"NombreServer", "DireccionIP", "DBMS", "ComponentesMTS"}, parameters)
                     : "";
        Add(runs, "GetServerInformation shaped" + where, st::kServersShapedHead + where + st::kServersShapedTail,
            parameters);
        Add(runs, "GetServerInformation plain" + where, st::kServersPlainHead + where + st::kServersPlainTail,
            parameters);
    }
    for (const char* text : {st::kServersNeither, st::kServersBoth, st::kServersDatabase, st::kServersApplication})
        Add(runs, "GetServersByType", text);
    Add(runs, "GetInformationUsers", st::kUsers);
    Add(runs, "GetInformationCompanies", st::kCompanies);
    Add(runs, "GetInformationRoles", st::kRoles);
    Add(runs, "GetInformationUpdateSources", st::kUpdateSources);
    Add(runs, "GetInformationAdmAccess", st::kAdmAccess);
    Add(runs, "GetProcesses", st::kProcessesHead + kModules);
    // " (-1) " stands as the module list of a caller with no modules.
    Add(runs, "GetProcesses without modules", st::kProcessesHead + std::string(" (-1) "));
    for (bool newSchema : {false, true})
        Add(runs, newSchema ? "GetDllFiles new schema" : "GetDllFiles old schema", st::DllFiles(newSchema));
    Add(runs, "GetSystemVersion", st::kSystemVersion);
}

void AddSignOnRuns(std::vector<ReaderRun>& runs)
{
    // The user and company ids are appended as literal numbers, not bound.
    Add(runs, "GetRolesByUserIdCompanyId", st::kRolesByUserHead + std::string("1") + st::kRolesByUserCompany + "2");
    Add(runs, "GetUserCompanies", st::kUserCompanies, {Variant("CENTRAL"), Variant("ana")});
    Add(runs, "ValidateUserPassWord", st::kValidateUser, {Variant("CENTRAL"), Variant("ana"), Variant("ana")});
    Add(runs, "ValidateUserPassWordEx", st::kValidateUserEx + std::string("1"));
    // Binds the new password, appends user id 1, and runs without rows; it passes as long as it
    // executes.
    Add(runs, "ChangePassword", st::kChangePassword + std::string("1"), {Variant("clave")}, Way::Change);
    Add(runs, "GetFieldsLabel", st::kFieldsLabel, {Variant("Codigo")});
    Add(runs, "GetDatasetLabel", st::kDatasetLabel, {Variant("Cliente")});
}

void AddMenuRuns(std::vector<ReaderRun>& runs)
{
    // Fill puts 1 and 2 into the two markers; the Count way wraps the text in a row count that
    // must be 0.
    Add(runs, "IsTotalAccess", Fill(st::kTotalAccess, {"1", "2"}), {}, Way::Count);
    Add(runs, "GetAccessID", st::kAccessId);
    Add(runs, "empty menu items", st::kEmptyMenuItems);
    const std::string tail = std::string(st::kModulesVisible) + st::kModulesOrder;
    Add(runs, "GetModules total access", Fill(st::kModulesTotal, {kModules}) + tail);
    Add(runs, "GetModules by role", Fill(st::kModulesByRole, {"1", "2", kModules}) + tail);

    struct MenuForm {
        const char* name;
        std::string conditions;
        std::string order;
        std::vector<Variant> parameters;
    };
    const std::string byLevel = " Order by O.Nivel, O.OrdenEnNivel ";
    // Each of the three forms is combined with each of the three access FROM texts, giving nine
    // GetMenuItems runs; only the search form binds a value.
    const std::vector<MenuForm> forms = {
        {"one module", " and O.NumeroModulo = 10001", byLevel, {}},
        {"one module on the web",
         " and O.NumeroModulo = 10001 and (O.SoportaHTML = 'S' or O.EsUltimoNodo = 'N') ",
         byLevel,
         {}},
        {"search",
         " and O.DescripcionMenu Like ? and (O.EsUltimoNodo = 'S') ",
         " Order by O.DescripcionMenu, O.NumeroModulo ",
         {Variant("%asiento%")}},
    };
    struct Access {
        const char* name;
        std::string from;
    };
    const std::vector<Access> accesses = {
        {", total access", Fill(st::kMenuTotalFrom, {"1"})},
        {", by role", Fill(st::kMenuByRoleFrom, {"1", "2", "1"})},
        {", by role checked per option", Fill(st::kMenuByRoleFromExists, {"1", "2", "1"})},
    };
    for (const MenuForm& form : forms) {
        for (const Access& access : accesses) {
            Add(runs, std::string("GetMenuItems ") + form.name + access.name,
                st::kMenuColumns + access.from + " and pa.NumeroModulo in " + kModules + form.conditions + form.order,
                form.parameters);
        }
    }
    // Fill puts 1 and 50 into the admin template after the shared menu columns.
    Add(runs, "GetMenuItemsAdm", st::kMenuColumns + Fill(st::kMenuAdmin, {"1", "50"}));
}

void AddMetadataRuns(std::vector<ReaderRun>& runs)
{
    for (bool filtered : {false, true}) {
        std::vector<Variant> parameters;
        const std::string condition = filtered ? Condition({"M.IDMascara", "M.NombreMascara", "M.TipoMascara",
                                                            "M.VerPanelControl", "M.ComentarioMascara"},
                                                           parameters)
                                               : "";
        // The condition is wrapped as " and (...)" so that it extends each half of the union with
        // one more term.
        const std::string f = condition.empty() ? "" : " and (" + condition + ")";
        std::vector<Variant> twice = parameters;   // the condition stands in both halves of the union
        // parameters holds the values for one copy of the condition; twice repeats them for the
        // second copy, in text order.
        twice.insert(twice.end(), parameters.begin(), parameters.end());
        Add(runs, "GetAllMasks" + f, st::kMasksFirst + f + st::kMasksSecond + f + st::kMasksTail, twice);
    }
    for (bool filtered : {false, true}) {
        std::vector<Variant> parameters;
        const std::string condition = filtered ? Condition({"CE.IDEmpresa", "VME.IDVariableMascara"}, parameters) : "";
        // Unlike the masks, this condition gets a Where of its own, placed before the order
        // clause.
        Add(runs, "GetCompanyConfig " + condition,
            st::kCompanyConfig + (condition.empty() ? "" : "Where " + condition + " ") + st::kCompanyConfigOrder,
            parameters);
    }
    Add(runs, "GetDatasetsForAdditionalFields", st::kAdditionalFields);
    Add(runs, "GetBusinessObjects new schema", st::kBusinessObjectsNew);
    Add(runs, "GetBusinessObjects old schema", st::kBusinessObjectsOld);
    Add(runs, "GetBusinessObjects logical components", st::kLogicalComponents);
    Add(runs, "GetProcessMetaInfo", st::kProcessMetaInfo);
    // Both parent texts, new schema and old, run whole and restricted to one process, each
    // followed by the same child text.
    for (const char* parent : {st::kLookUpParentNew, st::kLookUpParentOld}) {
        Add(runs, "GetProcessLookUpInfo", parent + std::string(st::kLookUpChild));
        Add(runs, "GetProcessLookUpInfo of one process",
            parent + std::string(" and AtributoMenu.NumeroAtributo=1001") + st::kLookUpChild);
    }
    Add(runs, "GetSystemTable", st::kSystemTableHead + std::string(st::kSystemTableChild));
    Add(runs, "GetSystemTable of one dataset",
        st::kSystemTableHead + std::string(" Where dataset=?") + st::kSystemTableChild, {Variant("Cliente")});
    Add(runs, "GetToolbarMenuInfo", st::kToolbarMenu + std::string("7"));
    Add(runs, "GetDatasets_rs", st::kDatasets, {Variant("Cliente")});
    Add(runs, "GetFields_rs", st::kFields, {Variant("Cliente")});
    Add(runs, "GetAsociatedProcesses_rs", st::kAsociatedProcesses + std::string("7"));
    Add(runs, "GetLookupFields_rs", st::kLookupFields, {Variant("Cliente"), Variant("Clientes")});
    Add(runs, "GetFilesList", st::kFilesList);
}

} // namespace

// Groups are appended in order: load, sign-on, menu, metadata.
std::vector<ReaderRun> ReaderRuns()
{
    std::vector<ReaderRun> runs;
    AddLoadRuns(runs);
    AddSignOnRuns(runs);
    AddMenuRuns(runs);
    AddMetadataRuns(runs);
    return runs;
}

} // namespace kv::schema::testing
