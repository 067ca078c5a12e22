// The menu of one module: the server's menu rows become the nodes of the module's tree (first
// pass: one tab-indented line per visible row; the tree loads them at once) and then each node
// gets the record of its row (second pass, counting visible rows, so node n is the n-th visible
// row). Rows hidden by "IdMenu.lst" get neither a node nor a record.

#include "launcher/core/MenuAdapterTalvo.h"

#include "platform/log/TLogFile.h"
#include "platform/settings/TSectionStringList.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/data/Recordset.h"
#include "runtime/delphi/Delphi.h"
#include "runtime/text/Text.h"

#include <filesystem>
#include <string_view>

namespace kv::launcher {

namespace {

constexpr std::string_view ExcludedItemsFile = "IdMenu.lst";

std::string FieldText(const Recordset& rows, std::string_view field)
{
    const Variant value = rows.Value(field);
    return value.isNull() || value.isEmpty() ? std::string() : value.toString();
}

std::int32_t FieldInteger(const Recordset& rows, std::string_view field)
{
    const Variant value = rows.Value(field);
    return value.isNull() || value.isEmpty() ? 0 : value.toInt32();
}

// ArchivoAyuda holds the context as text or number; empty (or no number) is 0.
std::int32_t HelpContextOf(const Recordset& rows)
{
    return ProcessNumberOf(FieldText(rows, "ArchivoAyuda"));
}

// A caption's "&" marks a menu accelerator, which a tree has none of: the node reads as the module
// list names the module ("&Administración", the administration menu's own root row, would show
// its marker).
std::string MenuDescription(const Recordset& rows)
{
    return RemoveAmpersands(StripControlCharacters(FieldText(rows, "DescripcionMenu")));
}

std::string WithTrailingSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A number as a line of the list holds it: blanks around it allowed, nothing else.
bool ReadNumber(std::string_view line, std::int64_t& value)
{
    const std::string trimmed = kv::text::trim(line);
    if (trimmed.empty()) return false;
    try {
        value = StrToInt64(trimmed);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

std::unordered_set<std::int64_t> ExcludedMenuItems(const TSectionStringList& list, const std::string& country)
{
    std::unordered_set<std::int64_t> items;
    std::int64_t number = 0;
    std::vector<std::string> lines;
    list.ReadSection("EXCLUDE_" + country, lines);
    for (const auto& line : lines)
        if (ReadNumber(line, number)) items.insert(number + 10000);
    lines.clear();
    list.ReadSection("TALVO_EXCLUDE_" + country, lines);
    for (const auto& line : lines)
        if (ReadNumber(line, number)) items.insert(number);
    return items;
}

// The list is kept once read. A missing file hides nothing; a file that exists but cannot be read
// raises, and is read again on the next request.
bool TMenuAdapterTalvo::IsItemVisible(std::int32_t accessNumber)
{
    if (!excludedItems_) {
        const std::filesystem::path file =
            WithTrailingSlash(sysinfo::TKvSysInfoGateWay::SysClient(Server().GetInstallationId())->SystemDir()) +
            std::string(ExcludedItemsFile);
        TSectionStringList list;
        if (std::filesystem::exists(file)) list.LoadFromFile(file);
        const auto session = Server().GetSession();
        excludedItems_ = ExcludedMenuItems(list, session ? session->CountryCode() : std::string());
    }
    return !excludedItems_->contains(accessNumber);
}

void TMenuAdapterTalvo::LoadModuleMenu(std::int32_t moduleNumber)
{
    const std::string title = "TMenuAdapterTalvo.GetMenuItems, Module: " + IntToStr(moduleNumber);
    LogFile().WriteLog(ltStart, title);
    TModuleList& modules = GetModules();
    const int index = modules.IndexOf(IntToStr(moduleNumber));
    if (index >= 0 && modules.Objects(static_cast<std::size_t>(index)).MenuTree) {
        TModuleObject& module = modules.Objects(static_cast<std::size_t>(index));
        IMenuTree& tree = *module.MenuTree;
        tree.BeginUpdate();
        try {
            FillMenuTree(module, tree);
        } catch (const std::exception& error) {
            LogFile().WriteException(ltFail, title, error);
        }
        tree.EndUpdate();
    }
    LogFile().WriteLog(ltDown, title);
}

void TMenuAdapterTalvo::FillMenuTree(TModuleObject& module, IMenuTree& tree)
{
    Variant result;
    const RecordsetRef rows = VarToRecordsetRef(CompanyObject()->MenuItems(0, module.Number, result));
    if (!rows || rows->State() != adStateOpen) return;

    LogFile().WriteLog(ltAudit, "Primer recorrida del menú");
    std::string lines;
    WriteMenuLines(*rows, lines);
    tree.LoadFromLines(lines);

    LogFile().WriteLog(ltAudit, "Segunda recorrida del menú");
    AttachItemData(*rows, module.Number, tree);
    module.MenuLoaded = true;
}

// A row's depth is Nivel less one, but never more than one below the line before it: a gap in
// the levels would otherwise leave the tree unable to place the line.
void TMenuAdapterTalvo::WriteMenuLines(Recordset& rows, std::string& lines)
{
    int previousDepth = -1;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        const std::int32_t accessNumber = FieldInteger(rows, "NumeroAcceso");
        const std::string description = MenuDescription(rows);
        if (!IsItemVisible(accessNumber)) {
            LogFile().WriteLog(ltAudit, Format("Opción de menú no visible: %s [IdMenu: %d]", {description, accessNumber}));
            continue;
        }
        const std::int32_t level = FieldInteger(rows, "Nivel");
        int depth = level > 1 ? level - 1 : 0;
        if (depth > previousDepth + 1) {
            LogFile().WriteLog(ltAudit, Format("Nivel de menú fuera de secuencia: %s [IdMenu: %d, Nivel: %d]",
                                               {description, accessNumber, level}));
            depth = previousDepth + 1;
        }
        lines.append(static_cast<std::size_t>(depth), '\t');
        lines += description;
        lines += "\r\n";
        previousDepth = depth;
    }
}

void TMenuAdapterTalvo::AttachItemData(Recordset& rows, std::int32_t moduleNumber, IMenuTree& tree)
{
    std::size_t node = 0;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        const std::int32_t accessNumber = FieldInteger(rows, "NumeroAcceso");
        if (!IsItemVisible(accessNumber)) continue;
        auto data = std::make_unique<TMenuItemData>();
        data->ModuleNumber = moduleNumber;
        data->Built = true;
        const std::string programFile = FieldText(rows, "NombreExe");
        if (!programFile.empty()) {
            data->Description = CutToCharacters(MenuDescription(rows), TMenuItemData::DescriptionLength);
            data->ProgramFile = CutToCharacters(programFile, TMenuItemData::ProgramFileLength);
            data->ProcessNumber = CutToCharacters(IntToStr(accessNumber), TMenuItemData::ProcessNumberLength);
            data->Parameters = CutToCharacters(FieldText(rows, "ParametroExe"), TMenuItemData::ParametersLength);
            data->Folder = CutToCharacters(FieldText(rows, "DirectorioExe"), TMenuItemData::FolderLength);
            data->HelpContext = HelpContextOf(rows);
        } else {
            std::string path;
            NodePathText(tree.Node(node), '|', "\"", path, true);
            data->Description = CutToCharacters(path, TMenuItemData::DescriptionLength);
        }
        tree.Node(node).SetData(std::move(data));
        ++node;
    }
}

} // namespace kv::launcher
