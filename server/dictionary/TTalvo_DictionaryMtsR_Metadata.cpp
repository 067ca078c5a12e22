// The metadata readers: masks, company formats, datasets and fields, business objects, lookups,
// toolbars, associated processes and files.

#include "server/dictionary/DictionaryStatements.h"
#include "server/dictionary/ReaderFrame.h"

#include <array>

namespace kv::dictionary {

namespace st = statements;

namespace {

// Columns that exist, under these names, in both halves of the masks' union.
constexpr std::array<std::string_view, 5> kMaskColumns = {"M.IDMascara", "M.NombreMascara", "M.TipoMascara",
                                                          "M.VerPanelControl", "M.ComentarioMascara"};
constexpr std::array<std::string_view, 2> kCompanyConfigColumns = {"CE.IDEmpresa", "VME.IDVariableMascara"};

// Empty and Null both mean no filter. GetProcessLookUpInfo then reads every process, and
// GetSystemTable reads every dataset.
bool IsBlankMetadataValue(const Variant& v) { return v.isEmpty() || v.isNull(); }

} // namespace

// The condition is written into both halves of the masks' union. For example, a condition
// "M.TipoMascara = ?" bound to 2 gives f = " and (M.TipoMascara = ?)" after the first half and
// again after the second, with the values {2, 2}. An empty condition adds no text and binds
// nothing.
void TTalvo_DictionaryMtsR::GetAllMasks(const DictionaryCondition& Condition, Variant& Data, Variant& Value)
{
    Read("GetAllMasks", {}, Value, [&] {
        // The condition applies to both halves of the union, so its values are bound twice.
        std::vector<Variant> parameters;
        // Sql returns the condition text over the listed columns and appends its bound values to
        // parameters.
        const std::string condition = Condition.Sql(kMaskColumns, parameters);
        const std::string f = condition.empty() ? "" : " and (" + condition + ")";
        std::vector<Variant> both = parameters;
        // both holds the values once for the first half and then once more for the second, in the
        // order the two copies of f appear in the statement.
        both.insert(both.end(), parameters.begin(), parameters.end());
        statement_ = st::kMasksFirst + f + st::kMasksSecond + f + st::kMasksTail;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false, std::move(both));
    });
}

void TTalvo_DictionaryMtsR::GetCompanyConfig(const DictionaryCondition& Condition, Variant& Data, Variant& Value)
{
    Read("GetCompanyConfig", {}, Value, [&] {
        std::vector<Variant> parameters;
        const std::string condition = Condition.Sql(kCompanyConfigColumns, parameters);
        // "Where " is added only for a non-empty condition. Its trailing space keeps the condition
        // apart from the order clause that follows. With no condition, every row of the
        // configuration is read.
        statement_ = st::kCompanyConfig + (condition.empty() ? "" : "Where " + condition + " ") + st::kCompanyConfigOrder;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false, std::move(parameters));
    });
}

void TTalvo_DictionaryMtsR::GetDatasetsForAdditionalFields(Variant& Data, Variant& Value)
{
    Read("GetDatasetsForAdditionalFields", {}, Value, [&] {
        statement_ = st::kAdditionalFields;
        // This reader and the lookup, system-table and lookup-field readers pass true as the third
        // flag. In the tests, their results are the ones that carry chapter recordsets.
        Data = OpenRecordset(statement_, adXactReadUncommitted, true, false);
    });
}

void TTalvo_DictionaryMtsR::GetBusinessObjects(Variant& FisicalComponents, Variant& LogicalComponents, Variant& Value)
{
    Read("GetBusinessObjects", {}, Value, [&] {
        // IsNewDictionarySchema picks which of the two physical-component statements runs. Both
        // recordsets are read in turn, so statement_ is left holding the logical-components
        // statement.
        statement_ = IsNewDictionarySchema() ? st::kBusinessObjectsNew : st::kBusinessObjectsOld;
        FisicalComponents = OpenRecordset(statement_, adXactReadUncommitted, false, false);
        statement_ = st::kLogicalComponents;
        LogicalComponents = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetProcessMetaInfo(Variant& Data, Variant& Value)
{
    Read("GetProcessMetaInfo", {}, Value, [&] {
        statement_ = st::kProcessMetaInfo;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetProcessLookUpInfo(const Variant& ProcessNumber, Variant& Data, Variant& Value)
{
    Read("GetProcessLookUpInfo", {}, Value, [&] {
        // The process number is narrowed with toInt32 and written into the text as digits rather
        // than bound. For example, 3030 appends " and AtributoMenu.NumeroAtributo=3030" to the
        // parent part before the child part is joined.
        std::string sql = IsNewDictionarySchema() ? st::kLookUpParentNew : st::kLookUpParentOld;
        if (!IsBlankMetadataValue(ProcessNumber))
            sql += " and AtributoMenu.NumeroAtributo=" + std::to_string(ProcessNumber.toInt32());
        statement_ = sql + st::kLookUpChild;
        Data = OpenRecordset(statement_, adXactReadUncommitted, true, false);
    });
}

// Its errors carry the method name "GetProcessLookUpInfo", as the session object has always shown
// them.
void TTalvo_DictionaryMtsR::GetSystemTable(const Variant& DatasetName, Variant& Data, Variant& Value)
{
    Read("GetProcessLookUpInfo", {}, Value, [&] {
        std::string sql = st::kSystemTableHead;
        std::vector<Variant> parameters;
        // With a blank name there is no Where clause and no parameter, so every dataset is
        // returned.
        if (!IsBlankMetadataValue(DatasetName)) {
            sql += " Where dataset=?";
            parameters.emplace_back(VarToStr(DatasetName));
        }
        statement_ = sql + st::kSystemTableChild;
        Data = OpenRecordset(statement_, adXactReadUncommitted, true, false, std::move(parameters));
    });
}

void TTalvo_DictionaryMtsR::GetToolbarMenuInfo(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value)
{
    Read("GetToolbarMenuInfo", {}, Value, [&] {
        // The menu option id is written into the statement text as decimal digits, not bound as a
        // parameter.
        statement_ = st::kToolbarMenu + std::to_string(IDOpcionMenu);
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetDatasets_rs(const std::string& DatasetName, Variant& Data, Variant& Value)
{
    Read("GetDatasets_rs", {}, Value, [&] {
        statement_ = st::kDatasets;
        // The name is always bound as the single parameter, even when it is empty. Unlike
        // GetSystemTable, there is no blank check here.
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false, {Variant(DatasetName)});
    });
}

void TTalvo_DictionaryMtsR::GetFields_rs(const std::string& DatasetName, Variant& Data, Variant& Value)
{
    Read("GetFields_rs", {}, Value, [&] {
        statement_ = st::kFields;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false, {Variant(DatasetName)});
    });
}

void TTalvo_DictionaryMtsR::GetAsociatedProcesses_rs(std::int32_t IDOpcionMenu, Variant& Data, Variant& Value)
{
    Read("GetAsociatedProcesses_rs", {}, Value, [&] {
        statement_ = st::kAsociatedProcesses + std::to_string(IDOpcionMenu);
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetLookupFields_rs(const std::string& LogicalCompName, const std::string& TableName,
                                               Variant& Data, Variant& Value)
{
    Read("GetLookupFields_rs", {}, Value, [&] {
        statement_ = st::kLookupFields;
        // The parameters go in the order table name, then logical component, which is the reverse
        // of the argument order. For example, the call ("Facturas", "Factura") binds "Factura"
        // first.
        Data = OpenRecordset(statement_, adXactReadUncommitted, true, false,
                             {Variant(TableName), Variant(LogicalCompName)});
    });
}

void TTalvo_DictionaryMtsR::GetFilesList(Variant& Data, Variant& Value)
{
    Read("GetFilesList", {}, Value, [&] {
        statement_ = st::kFilesList;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

} // namespace kv::dictionary
