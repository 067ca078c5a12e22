/*
 * Lookups run over the dictionary's users, roles, companies, domains and servers, by ID or by name
 * compared after text::fold; each returns the first match or null. MergeRoles combines roles named
 * one per line into one set of flags, limits and bitmaps. A company's database password may be
 * stored enciphered; it is deciphered under a mutex on first read and then kept clear.
 * GetStrConnections builds a plain and a data-shape connection string for the company's database
 * kind.
 */
#include "server/system/DictionaryAccounts.h"

#include "platform/db/ConnectionString.h"
#include "platform/db/TKvDB.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "runtime/text/Text.h"

#include <algorithm>

namespace kv::system {

namespace {

// The collection is walked as owning pointers and the raw pointer of the first match is returned.
// When entries are duplicated, only the first can ever be found. The return type comes from
// Get(0), which is never evaluated.
template <class Collection, class Match>
auto FirstWhere(const Collection& items, Match match) -> decltype(items.Get(0))
{
    for (const auto& item : items)
        if (match(*item)) return item.get();
    return nullptr;
}

// Each line of `text` without its line break (a final line without one included).
template <class Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    // For example, "a\r\nb" visits "a" then "b". "a\n" visits only "a", because the text is empty
    // once the prefix is removed. An empty line in the middle is still visited.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// A running limit takes the role's value when it is not 0 and is smaller: a 0 once taken stays.
void MergeLimit(std::int32_t& running, std::int32_t role)
{
    // For example, running 100 with role 500 becomes 500, and running 500 with role 100 stays 500.
    // A role of 0 never replaces a non-zero running value, and a running 0 stays 0.
    if (running != 0 && running < role) running = role;
}

std::string ProviderPrefix(std::string_view provider, bool shaped)
{
    // With shaped set, the provider becomes the data provider under MSDataShape.1. For example,
    // "PGSQL" gives "Provider=MSDataShape.1;Data Provider=PGSQL;".
    return shaped ? "Provider=MSDataShape.1;Data Provider=" + std::string(provider) + ";"
                  : "Provider=" + std::string(provider) + ";";
}

void AddKey(std::string& text, std::string_view key, std::string_view value)
{
    // An empty value leaves the key out entirely, so an empty password adds no Password key.
    if (value.empty()) return;
    text += key;
    text += '=';
    text += QuoteConnectionValue(value);
    text += ';';
}

// The server may carry the port after a comma ("host,5432"), as the dictionary's own server does;
// a host that starts with "/" is the folder of the server's socket.
std::string PostgresConnectionString(std::string_view server, std::string_view user, std::string_view password,
                                     std::string_view catalog, bool shaped)
{
    // rfind splits at the last comma. For example, " db1 , 5432 " gives host "db1" and port
    // "5432", while "db1" alone adds no Port key.
    std::string host(text::trim(server)), port;
    if (const std::size_t comma = host.rfind(','); comma != std::string::npos) {
        port = text::trim(std::string_view(host).substr(comma + 1));
        host = text::trim(std::string_view(host).substr(0, comma));
    }
    std::string text = ProviderPrefix("PGSQL", shaped);
    // An empty host, including one left empty by ",5432", becomes localhost.
    AddKey(text, "Data Source", host.empty() ? std::string("localhost") : host);
    AddKey(text, "Port", port);
    AddKey(text, "Initial Catalog", catalog);
    AddKey(text, "User ID", user);
    AddKey(text, "Password", password);
    return text;
}

// The company's database name is the file.
std::string SqliteConnectionString(std::string_view file, bool shaped)
{
    std::string text = ProviderPrefix("SQLITE", shaped);
    AddKey(text, "Data Source", file);
    return text;
}

} // namespace

TTD_User* TTD_Users::FindById(std::int32_t id) const
{
    return FirstWhere(*this, [&](const TTD_User& u) { return u.IdUser == id; });
}

TTD_User* TTD_Users::FindByName(std::string_view name) const
{
    const std::string folded = text::fold(name);
    return FirstWhere(*this, [&](const TTD_User& u) { return text::fold(u.NombreUsuario) == folded; });
}

TTD_Rol* TTD_Roles::FindByName(std::string_view name) const
{
    const std::string folded = text::fold(name);
    return FirstWhere(*this, [&](const TTD_Rol& r) { return text::fold(r.NombreRol) == folded; });
}

MergedRoles TTD_Roles::MergeRoles(std::string_view roleNames) const
{
    MergedRoles merged;
    // A name with no matching role is skipped. The flags are ORed, so one role with total access
    // gives total access to the merge.
    ForEachLine(roleNames, [&](std::string_view name) {
        const TTD_Rol* role = FindByName(name);
        if (!role) return;
        merged.TotalAccess = merged.TotalAccess || role->AccesoTotal;
        merged.BuscarMaximo = merged.BuscarMaximo || role->BuscarMaximo;
        MergeLimit(merged.CantRegistroMultidimensional, role->CantRegistroMultidimensional);
        MergeLimit(merged.CantRegistroBuscar, role->CantRegistroBuscar);
        MergeLimit(merged.TamanioReporte, role->TamanioReporte);
        merged.Access.Merge(role->Access);
    });
    return merged;
}

void TTD_Company::AddUser(TTD_User* user)
{
    // A null pointer or one already held is ignored, and duplicates are judged by pointer, not by
    // ID.
    if (user && std::find(users_.begin(), users_.end(), user) == users_.end()) users_.push_back(user);
}

bool TTD_Company::HasUser(std::int32_t idUser) const
{
    return std::any_of(users_.begin(), users_.end(), [&](const TTD_User* u) { return u->IdUser == idUser; });
}

std::string TTD_Company::ClaveBD() const
{
    std::lock_guard lock(passwordMutex_);
    // Decryption happens only on the first read after an enciphered value is set. Later reads
    // return the cached clear text.
    if (passwordEnciphered_) {
        // A failure keeps the cipher, so the next ask raises the same error.
        password_ = sysinfo::TSPStringConnection::DecryptConnectionStream(password_);
        passwordEnciphered_ = false;
    }
    return password_;
}

void TTD_Company::SetClaveBD(std::string clear)
{
    std::lock_guard lock(passwordMutex_);
    password_ = std::move(clear);
    passwordEnciphered_ = false;
}

void TTD_Company::SetEncipheredClaveBD(std::string cipher)
{
    std::lock_guard lock(passwordMutex_);
    // An empty cipher is stored as clear, so ClaveBD returns it without trying to decrypt.
    passwordEnciphered_ = !cipher.empty();
    password_ = std::move(cipher);
}

void TTD_Company::GetStrConnections(std::string& plain, std::string& shaped) const
{
    const std::string server = TD_Server ? TD_Server->NombreServer : std::string();
    // The kind is compared exactly. For any other kind, and for SQLITE with no database name,
    // plain and shaped are left as they were. The password is only read for the kinds that use it,
    // so SQLITE never triggers decryption.
    if (TipoBD == "MSSQL") {
        const std::string password = ClaveBD();
        plain = TKvDB::BuildConnectionString(server, UsuarioBD, password, NombreBD, false, false);
        shaped = TKvDB::BuildConnectionString(server, UsuarioBD, password, NombreBD, false, true);
    } else if (TipoBD == "PGSQL") {
        const std::string password = ClaveBD();
        plain = PostgresConnectionString(server, UsuarioBD, password, NombreBD, false);
        shaped = PostgresConnectionString(server, UsuarioBD, password, NombreBD, true);
    } else if (TipoBD == "SQLITE" && !NombreBD.empty()) {
        plain = SqliteConnectionString(NombreBD, false);
        shaped = SqliteConnectionString(NombreBD, true);
    }
}

TTD_Company* TTD_Companies::FindById(std::int32_t id) const
{
    return FirstWhere(*this, [&](const TTD_Company& c) { return c.IdEmpresa == id; });
}

TTD_Company* TTD_Companies::FindByName(std::string_view name) const
{
    const std::string folded = text::fold(name);
    return FirstWhere(*this, [&](const TTD_Company& c) { return text::fold(c.NombreEmpresa) == folded; });
}

TTD_Domain* TTD_Domains::FindById(std::int32_t id) const
{
    return FirstWhere(*this, [&](const TTD_Domain& d) { return d.IdDominioCuenta == id; });
}

TTD_Domain* TTD_Domains::FindByName(std::string_view name) const
{
    const std::string folded = text::fold(name);
    return FirstWhere(*this, [&](const TTD_Domain& d) { return text::fold(d.NombreDominiocuenta) == folded; });
}

void TTD_Server::AddDomain(TTD_Domain* domain)
{
    if (domain && std::find(domains_.begin(), domains_.end(), domain) == domains_.end()) domains_.push_back(domain);
}

// Only domains added to this server through AddDomain are searched.
TTD_Domain* TTD_Server::GetDomainById(std::int32_t id) const
{
    const auto found = std::find_if(domains_.begin(), domains_.end(),
                                    [&](const TTD_Domain* d) { return d->IdDominioCuenta == id; });
    return found == domains_.end() ? nullptr : *found;
}

TTD_Server* TTD_Servers::FindByName(std::string_view nameOrAddress) const
{
    const std::string folded = text::fold(nameOrAddress);
    return FirstWhere(*this, [&](const TTD_Server& s) {
        // A server matches on either its name or its IP address, and the first server in
        // collection order wins.
        return text::fold(s.NombreServer) == folded || text::fold(s.DireccionIP) == folded;
    });
}

} // namespace kv::system
