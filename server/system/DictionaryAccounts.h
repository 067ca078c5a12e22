#pragma once
// The account side of an installation's dictionary: domains with their users, roles and companies,
// the general administrators (users of no domain) and the servers. Collections own their items in
// insertion order; every lookup is a search for the first match (names ignoring case by the one
// Unicode fold of the system, ids as integers) and never raises.

#include "server/system/AccessBitmaps.h"
#include "server/system/OwnedItems.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kv::system {

class TTD_Domain;
class TTD_Server;

class TTD_User {
public:
    std::int32_t IdUser = 0;
    std::string NombreUsuario;
    std::string NombreCompleto;
    bool UsuarioRed = false;        // signs on with the system account
    bool ConsultaSimple = false;    // simple query type
    std::int32_t IdDominioCuenta = 0;   // 0 for a general administrator
};

class TTD_Users : public OwnedItems<TTD_User> {
public:
    TTD_User& Add() { return Append(std::make_unique<TTD_User>()); }
    TTD_User* FindById(std::int32_t id) const;
    TTD_User* FindByName(std::string_view name) const;
};

class TTD_Rol {
public:
    std::int32_t IdRol = 0;
    std::string NombreRol;
    bool AccesoTotal = false;
    bool BuscarMaximo = false;
    std::int32_t CantRegistroBuscar = 0;
    std::int32_t CantRegistroMultidimensional = 0;
    std::int32_t TamanioReporte = 0;
    std::int32_t IdDominioCuenta = 0;
    AccessBitmaps Access;   // all zero for a role with AccesoTotal

    Variant TalvoAccess() const { return BitmapToVariant(Access.TalvoAccess); }
    Variant CustomAccess() const { return BitmapToVariant(Access.CustomAccess); }
};

// What a user's roles in a company give together.
struct MergedRoles {
    bool TotalAccess = false;
    bool BuscarMaximo = false;
    std::int32_t CantRegistroMultidimensional = -1;
    std::int32_t CantRegistroBuscar = -1;
    std::int32_t TamanioReporte = -1;
    AccessBitmaps Access;
};

class TTD_Roles : public OwnedItems<TTD_Rol> {
public:
    TTD_Rol& Add() { return Append(std::make_unique<TTD_Rol>()); }
    TTD_Rol* FindByName(std::string_view name) const;
    // Merges the roles named in `roleNames` (one a line; unknown names are skipped): total access and
    // finder maximum by OR, the bitmaps by OR, and each limit takes a role's value when the running
    // value is not 0 and is smaller, so a 0 once taken stays and otherwise the largest wins.
    MergedRoles MergeRoles(std::string_view roleNames) const;
};

class TTD_Company {
public:
    std::int32_t IdEmpresa = 0;
    std::string NombreEmpresa;
    bool Habilitada = false;
    std::string NombreBD, TipoBD, UsuarioBD;
    std::string ServerOLAP, BaseOLAP, TipoBaseOLAP;   // not loaded; stay empty
    TTD_Server* TD_Server = nullptr;

    TTD_Company() = default;
    TTD_Company(const TTD_Company&) = delete;
    TTD_Company& operator=(const TTD_Company&) = delete;

    // The database password in clear (never log it). One kept enciphered is deciphered on the first
    // ask and kept from then on; a password that cannot be deciphered raises the deciphering error
    // on every ask, and only for this company. Safe to ask from several threads at once.
    std::string ClaveBD() const;
    void SetClaveBD(std::string clear);
    // The password as the dictionary stores it; empty stays empty.
    void SetEncipheredClaveBD(std::string cipher);

    // Lists the user once; none, or a user already listed, is ignored.
    void AddUser(TTD_User* user);
    bool HasUser(std::int32_t idUser) const;
    const std::vector<TTD_User*>& Users() const noexcept { return users_; }

    // The plain and the data-shaped connection strings of the company's database, for a TipoBD of
    // exactly "MSSQL", "PGSQL" (the server's name, with ",port" when it has one) or "SQLITE" (NombreBD
    // is the file; none gives nothing); for any other type both texts are left as they are. They hold
    // the password, and raise as ClaveBD does.
    void GetStrConnections(std::string& plain, std::string& shaped) const;

private:
    std::vector<TTD_User*> users_;
    mutable std::mutex passwordMutex_;
    mutable std::string password_;
    mutable bool passwordEnciphered_ = false;
};

class TTD_Companies : public OwnedItems<TTD_Company> {
public:
    explicit TTD_Companies(TTD_Users& users) : users_(users) {}
    TTD_Company& Add() { return Append(std::make_unique<TTD_Company>()); }
    TTD_Company* FindById(std::int32_t id) const;
    TTD_Company* FindByName(std::string_view name) const;
    TTD_Users& DomainUsers() const noexcept { return users_; }

private:
    TTD_Users& users_;
};

class TTD_Domain {
public:
    std::int32_t IdDominioCuenta = 0;
    std::string NombreDominiocuenta;
    std::string DescripcionDominioCuenta;
    bool Habilitada = false;
    std::int32_t CantEmpresas = 0;
    std::int32_t CantUsuarios = 0;

    TTD_Users& TD_Users() noexcept { return users_; }
    TTD_Roles& TD_Roles() noexcept { return roles_; }
    TTD_Companies& TD_Companies() noexcept { return companies_; }
    const TTD_Users& TD_Users() const noexcept { return users_; }
    const TTD_Roles& TD_Roles() const noexcept { return roles_; }
    const TTD_Companies& TD_Companies() const noexcept { return companies_; }

private:
    // Companies refer to users: they go first.
    TTD_Users users_;
    TTD_Roles roles_;
    TTD_Companies companies_{users_};
};

class TTD_Domains : public OwnedItems<TTD_Domain> {
public:
    TTD_Domain& Add() { return Append(std::make_unique<TTD_Domain>()); }
    TTD_Domain* FindById(std::int32_t id) const;
    TTD_Domain* FindByName(std::string_view name) const;
};

class TTD_Server {
public:
    std::int32_t IDServer = 0;
    std::string NombreServer;
    std::string DireccionIP;
    bool DBMS = false;             // database server
    bool ComponentesMTS = false;   // application server

    // Lists the domain once; none, or a domain already listed, is ignored.
    void AddDomain(TTD_Domain* domain);
    TTD_Domain* GetDomainById(std::int32_t id) const;
    const std::vector<TTD_Domain*>& Domains() const noexcept { return domains_; }

private:
    std::vector<TTD_Domain*> domains_;
};

class TTD_Servers : public OwnedItems<TTD_Server> {
public:
    explicit TTD_Servers(TTD_Domains& domains) : domains_(domains) {}
    TTD_Server& Add() { return Append(std::make_unique<TTD_Server>()); }
    // Server by server: its name, or else its address, ignoring case.
    TTD_Server* FindByName(std::string_view nameOrAddress) const;
    TTD_Domains& Domains() const noexcept { return domains_; }

private:
    TTD_Domains& domains_;
};

} // namespace kv::system
