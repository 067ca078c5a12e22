#pragma once
// The installation-wide lists of the dictionary: processes (menu options with a process number),
// the DLL files of the logical business components, the update sources and the administrators'
// menu accesses. Lookups give the first match and never raise.

#include "server/system/AccessBitmaps.h"
#include "server/system/OwnedItems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kv::system {

class TTD_Process {
public:
    std::int32_t NumeroAtributo = 0;   // the process number
    std::int32_t NumeroModulo = 0;     // the module it belongs to
};

class TTD_Processes : public OwnedItems<TTD_Process> {
public:
    TTD_Process& Add(std::int32_t numeroAtributo, std::int32_t numeroModulo);
    TTD_Process* FindByNumber(std::int32_t numeroAtributo) const;
    // The module of the process, or -1.
    std::int32_t GetModuleOf(std::int32_t numeroAtributo) const;
    void Clear();

private:
    // The first process of each number, so that lookups stay constant-time on large menus.
    std::unordered_map<std::int32_t, TTD_Process*> byNumber_;
};

class TTD_DllFile {
public:
    std::string DllName;
    std::string LCN;                 // logical component name
    std::string TipoObjetoNegocio;   // "L", "E", "K", "R", "P", "RF" or "RP"
    std::string ClassGuid;
    std::string ProgId;
};

class TTD_DllFiles : public OwnedItems<TTD_DllFile> {
public:
    TTD_DllFile& Add(TTD_DllFile file);
    // The first file whose LCN equals the name (cut before its first "\") and whose kind equals
    // `kind`, both ignoring case.
    TTD_DllFile* FindDllFile(std::string_view logicalName, std::string_view kind) const;
    void Clear();

private:
    std::unordered_map<std::string, TTD_DllFile*> byKey_;   // folded LCN, "\n", folded kind
};

class TTD_UpdateSource {
public:
    std::int32_t IDUpdateSource = 0;
    std::string NombreServer;
    std::string TipoConexionActualizacion;
    std::string DireccionActualizacion;
    std::string UsuarioFTP_HTTP;
    std::string ClaveFTP_HTTP;
    std::int32_t Puerto = 0;
};

class TTD_UpdateSources : public OwnedItems<TTD_UpdateSource> {
public:
    TTD_UpdateSource& Add() { return Append(std::make_unique<TTD_UpdateSource>()); }
};

class TTD_AdministratorAccess {
public:
    std::int32_t IdUsuario = 0;
    std::int32_t IdAtributo = 0;
    std::int32_t IdOpcionMenu = 0;
    std::int32_t NumeroAtributo = 0;
};

class TTD_AdministratorAccesses : public OwnedItems<TTD_AdministratorAccess> {
public:
    TTD_AdministratorAccess& Add() { return Append(std::make_unique<TTD_AdministratorAccess>()); }
    // The bitmaps with the bit of every access of the user set; ERangeError for an access whose
    // number no bitmap holds.
    AccessBitmaps GetAdministratorAccess(std::int32_t idUsuario) const;
};

} // namespace kv::system
