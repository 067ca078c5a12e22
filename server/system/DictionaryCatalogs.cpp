/*
 * Implements the indexed catalogs: processes and DLL files each keep a hash index beside their
 * owned list, so a lookup avoids a scan, and the administrators' accesses are folded into access
 * bitmaps per user. Each index keeps only the first item added for its key, because try_emplace
 * never replaces an entry, so a later duplicate stays in the list but is never found. Clear
 * empties an index before destroying the items, so no index entry outlives its item.
 */
#include "server/system/DictionaryCatalogs.h"

#include "runtime/text/Text.h"

namespace kv::system {

namespace {

std::string DllKey(std::string_view logicalName, std::string_view kind)
{
    // Joining with "\n" keeps pairs such as ("AB", "C") and ("A", "BC") apart, as long as neither
    // part holds a newline.
    return text::fold(logicalName) + "\n" + text::fold(kind);
}

} // namespace

TTD_Process& TTD_Processes::Add(std::int32_t numeroAtributo, std::int32_t numeroModulo)
{
    TTD_Process& process = Append(std::make_unique<TTD_Process>(TTD_Process{numeroAtributo, numeroModulo}));
    byNumber_.try_emplace(numeroAtributo, &process);
    return process;
}

TTD_Process* TTD_Processes::FindByNumber(std::int32_t numeroAtributo) const
{
    const auto found = byNumber_.find(numeroAtributo);
    return found == byNumber_.end() ? nullptr : found->second;
}

std::int32_t TTD_Processes::GetModuleOf(std::int32_t numeroAtributo) const
{
    const TTD_Process* process = FindByNumber(numeroAtributo);
    return process ? process->NumeroModulo : -1;
}

void TTD_Processes::Clear()
{
    byNumber_.clear();
    OwnedItems::Clear();
}

TTD_DllFile& TTD_DllFiles::Add(TTD_DllFile file)
{
    TTD_DllFile& added = Append(std::make_unique<TTD_DllFile>(std::move(file)));
    byKey_.try_emplace(DllKey(added.LCN, added.TipoObjetoNegocio), &added);
    return added;
}

TTD_DllFile* TTD_DllFiles::FindDllFile(std::string_view logicalName, std::string_view kind) const
{
    // A name such as "Ventas\Clientes" is looked up as "Ventas"; a name with no backslash is used
    // whole.
    const std::size_t slash = logicalName.find('\\');
    if (slash != std::string_view::npos) logicalName = logicalName.substr(0, slash);
    const auto found = byKey_.find(DllKey(logicalName, kind));
    return found == byKey_.end() ? nullptr : found->second;
}

void TTD_DllFiles::Clear()
{
    byKey_.clear();
    OwnedItems::Clear();
}

AccessBitmaps TTD_AdministratorAccesses::GetAdministratorAccess(std::int32_t idUsuario) const
{
    AccessBitmaps bitmaps;
    // Each access of the user sets one bit, so two accesses with the same number set it once.
    for (const auto& access : *this)
        if (access->IdUsuario == idUsuario) SetAccessBit(access->NumeroAtributo, bitmaps);
    return bitmaps;
}

} // namespace kv::system
