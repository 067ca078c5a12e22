/*
 * Adds the load module to the dictionary copy. AddLoadModule places a root, a folder under it and
 * programs under the folder through AddOption. AddOption writes each menu option, then an access
 * attribute for it, then a grant of that attribute to the accountant's role, so each option has
 * exactly one attribute and one grant.
 */
#include "bench/vostreld/LoadModule.h"

#include "runtime/data/connection/Connection.h"
#include "runtime/variant/Variant.h"

#include <string>

namespace vostreldbench {
namespace {

using kv::Variant;

constexpr std::int32_t kRoot = 700;            // past the demo's options (100 to 904 by hundreds)
constexpr std::int32_t kFirstProcess = 7000;   // past the demo's process numbers of options 100 to 501
constexpr std::int32_t kAccess = 1;
constexpr std::int32_t kAccountant = 2;        // Contador

void AddOption(kv::Connection& c, std::int32_t id, const Variant& parent, std::int32_t level, std::int32_t order,
               bool program)
{
    // Programs are described as "Programa <id>", the root as "Módulo de carga" and the folder as
    // "Carpeta". Only programs get an executable, and the last value, EsUltimoNodo, is "S" only
    // for them.
    const Variant row[] = {Variant(id), parent,
                           Variant(program ? "Programa " + std::to_string(id) : id == kRoot ? "Módulo de carga" : "Carpeta"),
                           program ? Variant("carga.exe") : Variant::null(), Variant(kLoadModule), Variant(level),
                           Variant(order), Variant(program ? "S" : "N")};
    c.Execute("INSERT INTO OpcionMenu (IdOpcionMenu, IdOpcionMenuPadre, DescripcionMenu, NombreExe, DirectorioExe, "
              "NumeroModulo, Nivel, OrdenEnNivel, EsVisible, EsUltimoNodo, SoportaHTML) "
              "VALUES (?, ?, ?, ?, 'BIN', ?, ?, ?, 'S', ?, 'S')",
              row);
    // Attribute number is kFirstProcess + id - kRoot: the root (700) gets 7000, the folder (701)
    // gets 7001 and the first program (702) gets 7002.
    const Variant access[] = {Variant(kAccess), Variant(id), Variant(kFirstProcess + id - kRoot)};
    c.Execute("INSERT INTO AtributoMenu (IdAtributo, IdOpcionMenu, NumeroAtributo) VALUES (?, ?, ?)", access);
    const Variant granted[] = {Variant(kAccountant), Variant(kAccess), Variant(id)};
    c.Execute("INSERT INTO RolAtributo (IdRol, IdAtributo, IdOpcionMenu) VALUES (?, ?, ?)", granted);
}

} // namespace

void AddLoadModule(kv::Connection& dictionary)
{
    AddOption(dictionary, kRoot, Variant::null(), 0, 10, false);
    AddOption(dictionary, kRoot + 1, Variant(kRoot), 1, 1, false);
    // Program runs from 1 to 19, giving ids 702 to 720, so the folder and its 19 programs make the
    // kLoadMenuEntries (20) entries.
    for (std::int32_t program = 1; program < static_cast<std::int32_t>(kLoadMenuEntries); ++program)
        AddOption(dictionary, kRoot + 1 + program, Variant(kRoot + 1), 2, program, true);
}

} // namespace vostreldbench
