/*
 * Generates a synthetic dictionary whose size comes from LargeInstallationSize.
 * LoadLargeInstallation validates the size and fills in defaults with ResolveSize. Generator::run
 * then writes fixed rows, servers, domains, users, companies, roles, the menu and permissions, in
 * that order, so referenced rows are written before the rows that refer to them. Identifiers are
 * derived arithmetically from loop counters through domainOfUser, domainOfCompany and roleOf,
 * never read back from the database. One mt19937 seeded from size.seed drives only the
 * permissions, so the same size and seed give the same rows. The returned counts mix derived
 * numbers with row counts reported by the inserters.
 */
#include "demo/dictionary/LargeInstallation.h"

#include "demo/dictionary/BatchInserter.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kv::demo {

namespace {

// Module m, counted from 0, gets number kFirstModule + m. So module 0 is 10001.
constexpr int kFirstModule = 10001;
// An option's process number is kFirstProcess + id - 1.
constexpr int kFirstProcess = 1000;
// With at most 64000 options, ids 1..64000 map to processes 1000..64999, as ResolveSize's message
// states.
constexpr int kMaxMenuOptions = 64000;
// The id of "Acceso", the first attribute fixedRows numbers.
constexpr int kAccessAttribute = 1;
// Role `which` 0, 1 and 2 of each domain are, in that order, Administrador, Operador and Consulta.
constexpr int kRolesPerDomain = 3;   // Administrador (total access), Operador, Consulta

// Zero-pads to `digits` without truncating. numbered("DOM", 7, 5) gives "DOM00007", while 123456
// with 5 digits stays "123456".
std::string numbered(const char* prefix, int n, int digits)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, n);
    return prefix + std::string(buffer);
}

// Yes/no columns store "S" or "N".
Variant flag(bool yes) { return Variant(yes ? "S" : "N"); }

// One menu option as the generator lays it out.
struct MenuOption {
    int id = 0, parent = 0, module = 0, level = 0, order = 0;
    bool leaf = false;
};

// Module m gets its share of the options: a root, folders at level 1 (one for every 20 options)
// and leaves at level 2 spread over the folders; a module of fewer than four options has leaves
// only, at level 1.
std::vector<MenuOption> layOutMenu(const LargeInstallationSize& size)
{
    std::vector<MenuOption> options;
    int nextId = 1;
    for (int m = 0; m < size.modules; ++m) {
        // The remainder goes to the first modules. 10 options over 3 modules gives 4, 3 and 3.
        const int count = size.menuOptions / size.modules + (m < size.menuOptions % size.modules ? 1 : 0);
        const int module = kFirstModule + m;
        const int root = nextId++;
        options.push_back({root, 0, module, 0, m + 1, false});
        const int below = count - 1;
        // One folder per 20 options below the root, at least one once there are 3 or more. For
        // example, count 45 gives below 44, 2 folders and 42 leaves; count 3 gives below 2, no
        // folders, and 2 leaves at level 1.
        const int folders = below < 3 ? 0 : std::max(1, below / 20);
        std::vector<int> folderIds, childCount;
        for (int f = 0; f < folders; ++f) {
            folderIds.push_back(nextId);
            childCount.push_back(0);
            options.push_back({nextId++, root, module, 1, f + 1, false});
        }
        for (int l = 0; l < below - folders; ++l) {
            if (folders == 0) {
                options.push_back({nextId++, root, module, 1, l + 1, true});
                continue;
            }
            // Leaves are dealt round-robin over the folders. childCount gives each folder's leaves
            // their order 1, 2, 3 and so on.
            const int f = l % folders;
            options.push_back({nextId++, folderIds[static_cast<std::size_t>(f)], module, 2, ++childCount[static_cast<std::size_t>(f)], true});
        }
    }
    return options;
}

class Generator {
public:
    // "demo" is enciphered once, and that same text is stored as every password in the generated
    // rows.
    Generator(Connection& connection, const LargeInstallationSize& size, const PasswordCipher& cipher)
        : c_(connection), size_(size), random_(size.seed), password_(cipher("demo"))
    {
        counts_.domains = size.domains;
        counts_.modules = size.modules;
        // Users 1 up to 5 (or all users, if fewer) are general administrators, with no domain.
        counts_.generalAdministrators = std::min(5, size.users);
        // One server per 250 companies, but at least two. 2000 companies gives 8 servers.
        counts_.servers = std::max(2, size.companies / 250);
        // Each domain owns exactly kRolesPerDomain roles.
        counts_.roles = size.domains * kRolesPerDomain;
    }

    LargeInstallationCounts run()
    {
        fixedRows();
        servers();
        domains();
        users();
        companies();
        roles();
        menu();
        permissions();
        return counts_;
    }

private:
    // Domain users are dealt round-robin after the administrators. With 5 administrators and 10
    // domains, user 6 and user 16 both land in domain 1. Only valid for users past the
    // administrators.
    int domainOfUser(int user) const { return (user - counts_.generalAdministrators - 1) % size_.domains + 1; }
    // Round-robin from company 1. With 2 domains, companies 1, 3 and 5 go to domain 1.
    int domainOfCompany(int company) const { return (company - 1) % size_.domains + 1; }
    // Domain d owns roles 3d-2 to 3d. roleOf(4, 1) = 9 + 1 + 1 = 11.
    int roleOf(int domain, int which) const { return (domain - 1) * kRolesPerDomain + which + 1; }

    void fixedRows()
    {
        BatchInserter version(c_, "DatoFijo", {"Version"});
        version.add({"1.0.0"});
        version.flush();
        BatchInserter attributes(c_, "Atributo", {"IdAtributo", "DescripcionAtributo"});
        int id = 0;
        // Ids 1 to 5 follow the list order, so Acceso is 1.
        for (const char* name : {"Acceso", "Agregar", "Modificar", "Eliminar", "Imprimir"})
            attributes.add({++id, name});
        attributes.flush();
        BatchInserter files(c_, "Archivo", {"IdArchivo", "NombreArchivo", "DescArchivo", "DirectorioCliente",
                                            "VersionArchivo", "MinimaVersionSoportada", "Registrable"});
        files.add({1, "TalvoCli.exe", "Servidor de conexión", "BIN", "1.0.0.0", "1.0.0.0", "S"});
        files.add({2, "TalvoUpdateAdministrator.exe", "Administrador de actualizaciones", "BIN", "1.0.0.0", "1.0.0.0", "N"});
        files.flush();
        BatchInserter sources(c_, "FuenteActualizacion", {"IDFuenteActualizacion", "NombreFuenteActualizacion",
                                                          "TipoConexionActualizacion", "DireccionActualizacion", "Puerto"});
        sources.add({1, "Actualizaciones", "HTTP", "http://127.0.0.1:8080/actualizaciones/", 8080});
        sources.flush();
    }

    void servers()
    {
        BatchInserter rows(c_, "Server", {"IdServer", "NombreServer", "DireccionIP", "DBMS", "ComponentesMTS"});
        // Only server 1 has ComponentesMTS set.
        for (int s = 1; s <= counts_.servers; ++s)
            rows.add({s, numbered("SRV", s, 4), "127.0.0.1", flag(true), flag(s == 1)});
        rows.flush();
    }

    void domains()
    {
        BatchInserter rows(c_, "DominioCuenta", {"IdDominioCuenta", "NombreDominioCuenta", "DescripcionDominioCuenta",
                                                 "Habilitada", "CantEmpresas", "CantUsuarios"});
        BatchInserter served(c_, "ServerDominio", {"IdServer", "IdDominioCuenta"});
        const int domainUsers = size_.users - counts_.generalAdministrators;
        for (int d = 1; d <= size_.domains; ++d) {
            // Matches domainOfCompany's round-robin. 5 companies over 2 domains gives 3 and 2,
            // exactly the companies that function assigns.
            const int companies = size_.companies / size_.domains + (d <= size_.companies % size_.domains ? 1 : 0);
            // The same split for domain users, matching domainOfUser.
            const int users = domainUsers / size_.domains + (d <= domainUsers % size_.domains ? 1 : 0);
            rows.add({d, numbered("DOM", d, 5), "Dominio " + std::to_string(d), flag(true), companies, users});
            // Server 1 serves every domain. A second server is added round-robin, skipped when it
            // is server 1, to avoid a duplicate pair.
            served.add({1, d});
            const int other = (d - 1) % counts_.servers + 1;
            if (other != 1)
                served.add({other, d});
        }
        rows.flush();
        served.flush();
    }

    void users()
    {
        BatchInserter rows(c_, "Usuario", {"IdUsuario", "NombreUsuario", "NombreCompleto", "ConsultaSimple",
                                           "UsuarioDeRed", "IdDominioCuenta", "Clave"});
        for (int u = 1; u <= size_.users; ++u) {
            if (u <= counts_.generalAdministrators) {
                rows.add({u, numbered("admin", u, 2), "Administrador " + std::to_string(u), flag(false), flag(false),
                          Variant::null(), password_});
                continue;
            }
            // Every 25th user (25, 50, …) is a network user with a null password. Every 7th user
            // gets ConsultaSimple.
            const bool network = u % 25 == 0;   // signs on with the system account: no password
            rows.add({u, numbered("usuario", u, 6), "Usuario " + std::to_string(u), flag(u % 7 == 0), flag(network),
                      domainOfUser(u), network ? Variant::null() : Variant(password_)});
        }
        rows.flush();
    }

    void companies()
    {
        BatchInserter rows(c_, "Empresa", {"IdEmpresa", "NombreEmpresa", "NombreBD", "TipoBD", "UsuarioBD", "ClaveBD",
                                           "Habilita", "IdServer", "IdDominioCuenta"});
        for (int e = 1; e <= size_.companies; ++e)
            rows.add({e, numbered("Empresa ", e, 5), numbered("EMP", e, 5), "SQLITE", "kovex", password_,
                      flag(e % 50 != 0), (e - 1) % counts_.servers + 1, domainOfCompany(e)});
        rows.flush();
    }

    void roles()
    {
        BatchInserter rows(c_, "Rol", {"IdRol", "NombreRol", "AccesoTotal", "BuscarMaximo", "CantRegistroBuscar",
                                       "CantRegistroMultidimensional", "TamanioReporte", "IdDominioCuenta"});
        for (int d = 1; d <= size_.domains; ++d) {
            // Administrador has total access. Its search and report limits are 0.
            rows.add({roleOf(d, 0), "Administrador", flag(true), flag(true), 0, 0, 0, d});
            rows.add({roleOf(d, 1), "Operador", flag(false), flag(false), 500, 1000, 200, d});
            rows.add({roleOf(d, 2), "Consulta", flag(false), flag(false), 100, 500, 50, d});
        }
        rows.flush();
    }

    // Operador of domain d opens every option of module d; Consulta of domain d the roots, folders
    // and every other leaf of module d + 1 (modules taken round).
    void menu()
    {
        // The same layout drives the OpcionMenu rows and all menu grants below.
        const std::vector<MenuOption> options = layOutMenu(size_);
        BatchInserter rows(c_, "OpcionMenu", {"IdOpcionMenu", "IdOpcionMenuPadre", "DescripcionMenu", "NombreExe",
                                              "DirectorioExe", "ParametroExe", "NumeroModulo", "Nivel", "OrdenEnNivel",
                                              "ArchivoAyuda", "EsVisible", "EsUltimoNodo", "SoportaHTML"});
        BatchInserter access(c_, "AtributoMenu", {"IdAtributo", "IdOpcionMenu", "NumeroAtributo"});
        for (const MenuOption& o : options) {
            const std::string exe = "modulo" + std::to_string(o.module) + ".exe";
            // A root's parent 0 becomes null. Only leaves get an executable and an "/opcion:"
            // parameter. A root's help file is its module's .hlp, and every other option's help
            // file is its id.
            rows.add({o.id, o.parent ? Variant(o.parent) : Variant::null(),
                      (o.level == 0 ? "Módulo " + std::to_string(o.module) : (o.leaf ? "Opción " : "Carpeta ") + std::to_string(o.id)),
                      o.leaf ? Variant(exe) : Variant::null(), "BIN",
                      o.leaf ? Variant("/opcion:" + std::to_string(o.id)) : Variant::null(), o.module, o.level, o.order,
                      o.level == 0 ? "modulo" + std::to_string(o.module) + ".hlp" : std::to_string(o.id), flag(true),
                      flag(o.leaf), flag(!o.leaf || o.id % 3 == 0)});
            // Every option gets the Acceso attribute with its own process number.
            access.add({kAccessAttribute, o.id, kFirstProcess + o.id - 1});
        }
        rows.flush();
        access.flush();

        BatchInserter granted(c_, "RolAtributo", {"IdRol", "IdAtributo", "IdOpcionMenu"});
        BatchInserter admin(c_, "AtributoMenuAdministrador", {"IdOpcionMenu", "IdAtributo", "IdUsuario"});
        for (const MenuOption& o : options) {
            // The module's index, counted from 0.
            const int m = o.module - kFirstModule;
            for (int d = 1; d <= size_.domains; ++d) {
                // With 3 modules, domain 1's Operador gets module index 0 and its Consulta gets
                // index 1. Domain 3's Operador gets index 2 and its Consulta wraps to 0.
                if ((d - 1) % size_.modules == m)
                    granted.add({roleOf(d, 1), kAccessAttribute, o.id});
                // Consulta sees non-leaves and even-numbered leaves only.
                if (d % size_.modules == m && (!o.leaf || o.id % 2 == 0))
                    granted.add({roleOf(d, 2), kAccessAttribute, o.id});
            }
            // General administrators get AtributoMenuAdministrador rows for the first module's
            // options only.
            if (m == 0)
                for (int a = 1; a <= counts_.generalAdministrators; ++a)
                    admin.add({o.id, kAccessAttribute, a});
        }
        granted.flush();
        admin.flush();
        // The count the inserter reports, not a derived number.
        counts_.roleAttributes = granted.rowsWritten();
    }

    // Every domain user gets one to three companies of its domain, with one role in each.
    void permissions()
    {
        // Indexed by domain, with entry 0 unused because domains start at 1.
        std::vector<std::vector<int>> companiesOf(static_cast<std::size_t>(size_.domains) + 1);
        for (int e = 1; e <= size_.companies; ++e)
            companiesOf[static_cast<std::size_t>(domainOfCompany(e))].push_back(e);
        BatchInserter rows(c_, "Permiso", {"IdUsuario", "IdEmpresa", "IdRol"});
        for (int u = counts_.generalAdministrators + 1; u <= size_.users; ++u) {
            const int d = domainOfUser(u);
            // The pool is copied so each user's shuffle leaves companiesOf unchanged.
            std::vector<int> pool = companiesOf[static_cast<std::size_t>(d)];
            std::shuffle(pool.begin(), pool.end(), random_);
            // The random draws come in this order: shuffle, count, then a role per company.
            // Reordering them changes the output for a given seed. A domain with fewer companies
            // than `wanted` caps the user at that many.
            const int wanted = std::uniform_int_distribution<int>(1, 3)(random_);
            for (int k = 0; k < wanted && k < static_cast<int>(pool.size()); ++k)
                rows.add({u, pool[static_cast<std::size_t>(k)],
                          roleOf(d, std::uniform_int_distribution<int>(0, kRolesPerDomain - 1)(random_))});
        }
        rows.flush();
        // The number of Permiso rows reported by the inserter.
        counts_.permissions = rows.rowsWritten();
    }

    Connection& c_;
    LargeInstallationSize size_;
    std::mt19937 random_;
    std::string password_;
    LargeInstallationCounts counts_;
};

} // namespace

LargeInstallationSize ResolveSize(LargeInstallationSize size)
{
    // These checks run before defaults are filled in. Zero users or companies is rejected here.
    if (size.users < 1 || size.companies < 1)
        throw Exception("Una instalación necesita al menos un usuario y una empresa.");
    if (size.domains < 0 || size.modules < 0)
        throw Exception("La cantidad de dominios y de módulos no puede ser negativa.");
    // The cap keeps process numbers within 1000..64999.
    if (size.menuOptions > kMaxMenuOptions)
        throw Exception("A lo más " + std::to_string(kMaxMenuOptions) +
                        " opciones de menú: los números de proceso van de 1000 a 64999.");
    // The default is one domain per 20 companies, at least one. 2000 companies gives 100 domains.
    if (size.domains == 0)
        size.domains = std::max(1, size.companies / 20);
    // The default is one module per 2000 options, at least one. 40000 options gives 20 modules.
    if (size.modules == 0)
        size.modules = std::max(1, size.menuOptions / 2000);
    // Checked after the modules are resolved. Because the split differs by at most one, at least
    // two options per module on average ensures every module gets a root and one option.
    if (size.menuOptions < 2 * size.modules)
        throw Exception("Cada módulo necesita al menos dos opciones de menú (su raíz y una opción).");
    return size;
}

LargeInstallationCounts LoadLargeInstallation(Connection& connection, const LargeInstallationSize& size,
                                              const PasswordCipher& cipher)
{
    // ResolveSize runs again here, so a size that was never resolved is still validated. For a
    // size already resolved it changes nothing.
    return Generator(connection, ResolveSize(size), cipher).run();
}

} // namespace kv::demo
