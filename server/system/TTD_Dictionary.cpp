// The dictionary's loaders: one item a row of the data module's recordsets.

#include "server/system/TTD_Dictionary.h"

#include "server/system/Descriptor.h"
#include "server/system/RecordsetColumns.h"

#include "runtime/core/Exceptions.h"
#include "runtime/text/Text.h"

#include <charconv>
#include <unordered_map>
#include <vector>

namespace kv::system {

namespace {

// The roles column of the load-shaped reader (TTalvo_DictionaryMtsR::GetRolesToLoad).
constexpr const char* kJoinedActions = "NumerosAtributo";

// The domains by id, for the loaders that hand rows to their domain (the first domain of an id).
std::unordered_map<std::int32_t, TTD_Domain*> DomainsById(const TTD_Domains& domains)
{
    std::unordered_map<std::int32_t, TTD_Domain*> byId;
    // try_emplace keeps the first domain of each id, so a later domain that repeats an id never
    // receives rows.
    for (const auto& domain : domains) byId.try_emplace(domain->IdDominioCuenta, domain.get());
    return byId;
}

// The users recordset's columns, read into a user of either a domain or the general administrators.
struct UserColumns {
    // Every column is required up front, so a recordset missing one raises before any user is
    // added.
    explicit UserColumns(const RecordsetColumns& c)
        : id(c.Require("IdUsuario")), domain(c.Require("IdDominioCuenta")), name(c.Require("NombreUsuario")),
          fullName(c.Require("NombreCompleto")), simple(c.Require("ConsultaSimple")),
          network(c.Require("UsuarioDeRed"))
    {
    }
    // A null id or domain reads 0 and a null name reads empty; the two flags are true only for "S"
    // in either case.
    void Read(const RecordsetColumns& c, TTD_User& user) const
    {
        user.IdUser = c.Int(id);
        user.IdDominioCuenta = c.Int(domain);
        user.NombreUsuario = c.Text(name);
        user.NombreCompleto = c.Text(fullName);
        user.ConsultaSimple = c.Flag(simple);
        user.UsuarioRed = c.Flag(network);
    }
    int id, domain, name, fullName, simple, network;
};

// Rows grouped by their domain as a filter "IdDominioCuenta = <id>" would show them, in row order;
// rows whose domain is null form the group of general administrators.
void LoadUsers(Recordset& rows, const std::unordered_map<std::int32_t, TTD_Domain*>& domains,
               TTD_Users& generalAdministrators)
{
    // The columns are looked up only after the open and empty check, so a closed or empty
    // recordset returns without needing any column.
    const RecordsetColumns c(rows);
    if (rows.State() != adStateOpen || rows.RecordCount() == 0) return;
    const UserColumns columns(c);
    ForEachRow(rows, [&] {
        TTD_Users* target = nullptr;
        // A null domain makes the row a general administrator, whose IdDominioCuenta then reads 0
        // through Int.
        if (c.IsNull(columns.domain)) {
            target = &generalAdministrators;
        } else if (const auto found = domains.find(c.Int(columns.domain)); found != domains.end()) {
            target = &found->second->TD_Users();
        }
        // The user is appended before Read fills it, so users keep row order within their target.
        if (target) columns.Read(c, target->Add());
    });
}

// Sets the bit of every number of a list joined by "," (blanks around a number allowed).
void SetAccessBits(std::string_view numbers, AccessBitmaps& access)
{
    // Example: " 3, 17 ,42" sets bits 3, 17 and 42. "3,,4" sets bit 3, then raises EConvertError
    // at the empty token, so the bits before a bad token are already set. A trailing comma, as in
    // "3,", leaves an empty rest that ends the loop.
    while (!numbers.empty()) {
        const std::size_t comma = numbers.find(',');
        const std::string token = text::trim(numbers.substr(0, comma));
        std::int32_t action = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), action);
        // An empty token, a non-number, trailing characters as in "12a", a leading "+" and a value
        // beyond int32 all fail the from_chars check.
        if (token.empty() || error != std::errc() || end != token.data() + token.size())
            throw EConvertError("'" + token + "' is not a valid integer value");
        SetAccessBit(action, access);
        // Without this break, remove_prefix(npos + 1) would wrap to 0 and repeat the last token
        // forever.
        if (comma == std::string_view::npos) break;
        numbers.remove_prefix(comma + 1);
    }
}

// Each domain's rows come ordered by role id: consecutive rows of one role id make one role, each
// row adding the bit of its process number (none for a null number or a role with total access).
// The rows may instead come one a role, its numbers joined in NumerosAtributo: the role comes out
// the same, since a bit set twice is set once.
void LoadRoles(Recordset& rows, const std::unordered_map<std::int32_t, TTD_Domain*>& domains)
{
    const RecordsetColumns c(rows);
    if (rows.State() != adStateOpen || rows.RecordCount() == 0) return;
    // The shape is chosen by whether the NumerosAtributo column exists: if it does, it replaces
    // NumeroAtributo as the action column and is read as text.
    const bool joined = rows.Fields().IndexOf(kJoinedActions) >= 0;
    const int id = c.Require("idRol"), name = c.Require("NombreRol"), total = c.Require("AccesoTotal"),
              finder = c.Require("BuscarMaximo"), multidim = c.Require("CantRegistroMultidimensional"),
              records = c.Require("CantRegistroBuscar"), report = c.Require("TamanioReporte"),
              domainColumn = c.Require("IdDominioCuenta"),
              action = c.Require(joined ? kJoinedActions : "NumeroAtributo");
    // current holds, for each domain, the role being filled, so rows of different domains may
    // interleave as long as each domain's rows of one role are consecutive.
    std::unordered_map<TTD_Domain*, TTD_Rol*> current;
    ForEachRow(rows, [&] {
        // Rows of a null or unknown domain make no role.
        if (c.IsNull(domainColumn)) return;
        const auto found = domains.find(c.Int(domainColumn));
        if (found == domains.end()) return;
        TTD_Rol*& role = current[found->second];
        // A new role starts when its domain has none yet or the id changes, and its other columns
        // come from that first row only. Example: rows (domain 1, role 7), (1, 7), (1, 9) give
        // role 7 with the bits of two rows, then role 9.
        if (!role || role->IdRol != c.Int(id)) {
            role = &found->second->TD_Roles().Add();
            role->IdRol = c.Int(id);
            role->NombreRol = c.Text(name);
            role->AccesoTotal = c.Flag(total);
            role->BuscarMaximo = c.Flag(finder);
            role->CantRegistroMultidimensional = c.Int(multidim);
            role->CantRegistroBuscar = c.Int(records);
            role->TamanioReporte = c.Int(report);
            role->IdDominioCuenta = c.Int(domainColumn);
        }
        // Skipping here keeps the bitmaps of a total-access role all zero; a null process number
        // adds nothing.
        if (role->AccesoTotal || c.IsNull(action)) return;
        if (joined)
            SetAccessBits(c.Text(action), role->Access);
        else
            SetAccessBit(c.Int(action), role->Access);
    });
}

// Each row of a known domain adds one company to that domain, and its rsCompanies chapter lists
// the domain's users allowed into it.
void LoadCompanies(Recordset& rows, const std::unordered_map<std::int32_t, TTD_Domain*>& domains,
                   const TTD_Servers& servers, CompanyPasswords passwords)
{
    const RecordsetColumns c(rows);
    if (rows.State() != adStateOpen || rows.RecordCount() == 0) return;
    // The chapter column is required too, so a recordset without rsCompanies raises before any
    // company is added.
    const int id = c.Require("IdEmpresa"), name = c.Require("NombreEmpresa"), database = c.Require("NombreBD"),
              type = c.Require("TipoBD"), user = c.Require("UsuarioBD"), password = c.Require("ClaveBD"),
              enabled = c.Require("Habilita"), server = c.Require("NombreServer"),
              domainColumn = c.Require("IdDominioCuenta"), permissions = c.Require("rsCompanies");
    ForEachRow(rows, [&] {
        if (c.IsNull(domainColumn)) return;
        const auto found = domains.find(c.Int(domainColumn));
        if (found == domains.end()) return;
        TTD_Domain& domain = *found->second;
        TTD_Company& company = domain.TD_Companies().Add();
        company.IdEmpresa = c.Int(id);
        company.NombreEmpresa = c.Text(name);
        company.NombreBD = c.Text(database);
        company.TipoBD = c.Text(type);
        company.UsuarioBD = c.Text(user);
        // An enciphered password is deciphered only when ClaveBD is asked, so a bad cipher does
        // not stop the load; it raises when that company's password is asked for.
        if (passwords == CompanyPasswords::Enciphered)
            company.SetEncipheredClaveBD(c.Text(password));
        else
            company.SetClaveBD(c.Text(password));
        company.Habilitada = c.Flag(enabled);
        // The server is resolved against servers_ as it stands now, so servers must be loaded
        // before companies.
        company.TD_Server = servers.FindByName(c.Text(server));
        if (RecordsetRef users = c.Chapter(permissions)) {
            const RecordsetColumns u(*users);
            // This return ends only this row's lambda: the company is already added, just with no
            // users.
            if (users->State() != adStateOpen || users->RecordCount() == 0) return;
            const int userId = u.Require("IdUsuario");
            // Users are looked up within the company's own domain, so they must be loaded first;
            // an id with no user gives none, which AddUser ignores, and a repeated id is listed
            // once.
            ForEachRow(*users, [&] { company.AddUser(domain.TD_Users().FindById(u.Int(userId))); });
        }
    });
}

} // namespace

const std::string& TTD_Dictionary::NoCompanyDescriptor()
{
    // Made by NewDescriptor on the first call, then returned unchanged on later calls.
    if (noCompanyDescriptor_.empty()) noCompanyDescriptor_ = NewDescriptor();
    return noCompanyDescriptor_;
}

void TTD_Dictionary::Clear()
{
    // Servers are cleared before domains, so no server is left listing a destroyed domain; update
    // sources and DLL files are cleared by their own loaders instead.
    generalAdmUsers_.Clear();
    servers_.Clear();
    domains_.Clear();
    processes_.Clear();
    administratorAccesses_.Clear();
}

// Domains must be loaded before servers and domain objects, because those loaders match rows only
// against the domains present when they are called.
void TTD_Dictionary::LoadDomains(Recordset& rows)
{
    const RecordsetColumns c(rows);
    if (rows.State() != adStateOpen || rows.RecordCount() == 0) return;
    const int id = c.Require("IdDominioCuenta"), description = c.Require("DescripcionDominioCuenta"),
              enabled = c.Require("Habilitada"), companies = c.Require("CantEmpresas"),
              users = c.Require("CantUsuarios"), name = c.Require("NombreDominioCuenta");
    ForEachRow(rows, [&] {
        TTD_Domain& domain = domains_.Add();
        domain.IdDominioCuenta = c.Int(id);
        domain.DescripcionDominioCuenta = c.Text(description);
        domain.Habilitada = c.Flag(enabled);
        domain.CantEmpresas = c.Int(companies);
        domain.CantUsuarios = c.Int(users);
        domain.NombreDominiocuenta = c.Text(name);
    });
}

// The rsServerDominio chapter links each server to domains by id; ids with no loaded domain are
// skipped, and AddDomain lists a repeated domain once.
void TTD_Dictionary::LoadServers(Recordset& rows)
{
    const RecordsetColumns c(rows);
    if (rows.State() != adStateOpen || rows.RecordCount() == 0) return;
    const int id = c.Require("IDServer"), name = c.Require("NombreServer"), address = c.Require("DireccionIP"),
              database = c.Require("DBMS"), application = c.Require("ComponentesMTS"),
              served = c.Require("rsServerDominio");
    const auto domains = DomainsById(domains_);
    ForEachRow(rows, [&] {
        TTD_Server& server = servers_.Add();
        server.IDServer = c.Int(id);
        server.NombreServer = c.Text(name);
        server.DireccionIP = c.Text(address);
        server.DBMS = c.Flag(database);
        server.ComponentesMTS = c.Flag(application);
        RecordsetRef links = c.Chapter(served);
        // A server with no links is still added; this return ends only this row's lambda.
        if (!links || links->State() != adStateOpen || links->RecordCount() == 0) return;
        const RecordsetColumns l(*links);
        const int domain = l.Require("IDDominioCuenta");
        ForEachRow(*links, [&] {
            if (const auto found = domains.find(l.Int(domain)); found != domains.end()) server.AddDomain(found->second);
        });
    });
}

void TTD_Dictionary::LoadUpdateSources(Recordset& rows)
{
    // Like LoadDllFiles, this clears its list first, so a reload replaces the sources even when
    // the new recordset is empty or closed.
    updateSources_.Clear();
    const RecordsetColumns c(rows);
    if (rows.State() != adStateOpen || rows.RecordCount() == 0) return;
    const int id = c.Require("IDFuenteActualizacion"), name = c.Require("NombreFuenteActualizacion"),
              kind = c.Require("TipoConexionActualizacion"), address = c.Require("DireccionActualizacion"),
              user = c.Require("UsuarioFTP_HTTP"), password = c.Require("ClaveFTP_HTTP"), port = c.Require("Puerto");
    ForEachRow(rows, [&] {
        TTD_UpdateSource& source = updateSources_.Add();
        source.IDUpdateSource = c.Int(id);
        source.NombreServer = c.Text(name);
        source.TipoConexionActualizacion = c.Text(kind);
        source.DireccionActualizacion = c.Text(address);
        source.UsuarioFTP_HTTP = c.Text(user);
        source.ClaveFTP_HTTP = c.Text(password);
        source.Puerto = c.Int(port);
    });
}

// The recordsets are read once each, every row handed to its domain, which gives each domain the
// rows that filtering the recordset by its id would give, in the same order.
void TTD_Dictionary::LoadDomainObjects(Recordset& roles, Recordset& users, Recordset& companies,
                                       CompanyPasswords passwords)
{
    // One map serves all three loaders; users are loaded before companies because company
    // permissions look users up, while roles depend on neither.
    const auto domains = DomainsById(domains_);
    LoadUsers(users, domains, generalAdmUsers_);
    LoadRoles(roles, domains);
    LoadCompanies(companies, domains, servers_, passwords);
}

void TTD_Dictionary::LoadProcesses(Recordset* rows)
{
    // A null pointer, a closed recordset or an empty recordset loads nothing.
    if (!rows) return;
    const RecordsetColumns c(*rows);
    if (rows->State() != adStateOpen || rows->RecordCount() == 0) return;
    const int number = c.Require("NumeroAtributo"), module = c.Require("NumeroModulo");
    // Every row is kept, even one that repeats a number, but FindByNumber reaches only the first
    // process of each number.
    ForEachRow(*rows, [&] { processes_.Add(c.Int(number), c.Int(module)); });
}

void TTD_Dictionary::LoadAdministratorAccesses(Recordset* rows)
{
    if (!rows) return;
    const RecordsetColumns c(*rows);
    if (rows->State() != adStateOpen || rows->RecordCount() == 0) return;
    const int option = c.Require("IDOpcionMenu"), attribute = c.Require("IDAtributo"), user = c.Require("IDUsuario"),
              number = c.Require("NumeroAtributo");
    ForEachRow(*rows, [&] {
        TTD_AdministratorAccess& access = administratorAccesses_.Add();
        access.IdOpcionMenu = c.Int(option);
        access.IdAtributo = c.Int(attribute);
        access.IdUsuario = c.Int(user);
        access.NumeroAtributo = c.Int(number);
    });
}

void TTD_Dictionary::LoadDllFiles(Recordset* rows)
{
    // The list is cleared before the null check, so a null recordset leaves no DLL files.
    dllFiles_.Clear();
    if (!rows) return;
    const RecordsetColumns c(*rows);
    if (rows->State() != adStateOpen || rows->RecordCount() == 0) return;
    const int name = c.Require("NombreCompLogico"), kind = c.Require("TipoObjetoNegocio"),
              dll = c.Require("DllName"), progId = c.Require("ProgId"), classGuid = c.Require("ClassGuid");
    ForEachRow(*rows, [&] {
        // Add builds the index key from LCN and TipoObjetoNegocio, so both must be set here;
        // changing them after Add would not update the index.
        dllFiles_.Add({.DllName = c.Text(dll), .LCN = c.Text(name), .TipoObjetoNegocio = c.Text(kind),
                       .ClassGuid = c.Text(classGuid), .ProgId = c.Text(progId)});
    });
}

} // namespace kv::system
