// The value tables of the installation keys, as plain data.

#include "platform/settings/ValueTable.h"

namespace kv::settings {

namespace {

using K = ValueKind;

// Indexes are sparse, and an unlisted one such as 1 or 2 reads as an empty text and a false flag.
// Index 4 must stay the flag at UniqueConnectionIndex, since the four sharedWhenUnique entries
// read it. Defaults chain through defaultFrom, which tableValue follows recursively, so a chain
// must not loop and must end at a text or folder; a flag there gives an empty default. WorkingDir
// (16) takes SystemDir (15), a folder and so ending in "/", plus "Wrk/": "/opt/kovex/demo01" gives
// "/opt/kovex/demo01/Wrk/". An empty SystemDir gives an empty default.
constexpr ValueSpec platform[] = {
    {.index = 0, .name = "DataCompName", .kind = K::Text},
    {.index = 3, .name = "DataCompList", .kind = K::Text, .defaultFrom = 0},
    {.index = 4, .name = "UniqueConnection", .kind = K::Flag, .flagDefault = true},
    {.index = 5, .name = "LookUpCompName", .kind = K::Text, .defaultFrom = 0, .sharedWhenUnique = true},
    {.index = 8, .name = "LookUpCompList", .kind = K::Text, .defaultFrom = 3, .sharedWhenUnique = true},
    {.index = 9, .name = "ReportCompName", .kind = K::Text, .defaultFrom = 0, .sharedWhenUnique = true},
    {.index = 12, .name = "ReportCompList", .kind = K::Text, .defaultFrom = 3, .sharedWhenUnique = true},
    {.index = 13, .name = "ServerName", .kind = K::Text, .textDefault = "Vostrel.TalvoSession"},
    {.index = 14, .name = "ServerGUID", .kind = K::Text, .textDefault = "{6C7C52C4-623D-11D3-8D8C-00002161471E}"},
    {.index = 15, .name = "SystemDir", .kind = K::Folder},
    {.index = 16, .name = "WorkingDir", .kind = K::Folder, .defaultFrom = 15, .defaultSuffix = "Wrk/"},
    {.index = 17, .name = "Description", .kind = K::Text, .textDefault = "Brumo Talvo"},
    {.index = 18, .name = "StartUpLaunch", .kind = K::Flag},
    {.index = 19, .name = "AdminApp", .kind = K::Text},
    {.index = 21, .name = "CompressedComm", .kind = K::Flag},
    {.index = 22, .name = "SystemVersion", .kind = K::Text},
    {.index = 23, .name = "AdminExist", .kind = K::Flag},
    {.index = 24, .name = "SystemType", .kind = K::Text},
    {.index = 25, .name = "CountryCode", .kind = K::Text},
    {.index = 26, .name = "Category", .kind = K::Text},
    {.index = 30, .name = "BrumoIniFromFile", .kind = K::Flag},
};

// The ERP table has no defaults, flags or shared entries. An absent value reads as an empty text,
// and a folder ends with "/" only when it holds text. Index 11 is not listed, and index 4 is a
// text here, so tableFlag on this table answers false for it.
constexpr ValueSpec erp[] = {
    {.index = 0, .name = "CarpetaMenuInicioCliente", .kind = K::Text},
    {.index = 1, .name = "CarpetaMenuInicioServidor", .kind = K::Text},
    {.index = 2, .name = "Categoria", .kind = K::Text},
    {.index = 3, .name = "Cliente", .kind = K::Text},
    {.index = 4, .name = "ClientISGUID", .kind = K::Text},
    {.index = 5, .name = "ClientVersion", .kind = K::Text},
    {.index = 6, .name = "Comunes", .kind = K::Text},
    {.index = 7, .name = "ConfigDir", .kind = K::Folder},
    {.index = 8, .name = "CountryCustomization", .kind = K::Text},
    {.index = 9, .name = "Description", .kind = K::Text},
    {.index = 10, .name = "DirComunes", .kind = K::Folder},
    {.index = 12, .name = "MonoUsuario", .kind = K::Text},
    {.index = 13, .name = "NombreShareCarpetaInstaladorCliente", .kind = K::Text},
    {.index = 14, .name = "NombreShareCarpetaSistema", .kind = K::Text},
    {.index = 15, .name = "NombreShareCarpetaUpdate", .kind = K::Text},
    {.index = 16, .name = "Plataforma", .kind = K::Text},
    {.index = 17, .name = "PlataformaCliente", .kind = K::Text},
    {.index = 18, .name = "PlataformaServer", .kind = K::Text},
    {.index = 19, .name = "ServerGUID", .kind = K::Text},
    {.index = 20, .name = "ServersystemDir", .kind = K::Folder},
    {.index = 21, .name = "ServerVersion", .kind = K::Text},
    {.index = 22, .name = "Servidor", .kind = K::Text},
    {.index = 23, .name = "SystemDir", .kind = K::Folder},
    {.index = 24, .name = "TipoSistema", .kind = K::Text},
};

} // namespace

// Both spans view static constexpr arrays, so they stay valid for the whole program.
std::span<const ValueSpec> platformValues() { return platform; }
std::span<const ValueSpec> erpValues() { return erp; }

} // namespace kv::settings
