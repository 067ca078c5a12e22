/*
 * Renders a loaded dictionary as text, one "|"-separated line per object, so two dictionaries can
 * be compared as strings. Users, roles and companies are nested under their domain, and the other
 * collections follow in their iteration order. LoadThroughTheReaders fills a dictionary from the
 * recordsets the module's reader methods return.
 */
#include "server/system/tests/DictionaryText.h"

#include "platform/result/PlatformExceptions.h"
#include "server/dictionary/TTalvo_DictionaryMtsR.h"
#include "server/system/InstallationModules.h"

#include <sstream>

namespace kv::system::testing {

namespace {

// Only nonzero bytes are written, as index:value; a platform bitmap holding just action 1000 gives
// "T 0:128".
std::string BytesText(const char* name, const AccessBitmap& bitmap)
{
    std::ostringstream out;
    out << name;
    for (std::size_t i = 0; i < bitmap.size(); ++i)
        if (bitmap[i] != 0) out << " " << i << ":" << static_cast<int>(bitmap[i]);
    return out.str();
}

void UserText(std::ostream& out, const TTD_User& u)
{
    // Booleans print as 1 or 0, since no boolalpha is set.
    out << "  user " << u.IdUser << "|" << u.NombreUsuario << "|" << u.NombreCompleto << "|" << u.UsuarioRed << "|"
        << u.ConsultaSimple << "|" << u.IdDominioCuenta << "\n";
}

void DomainText(std::ostream& out, const TTD_Domain& d)
{
    out << "domain " << d.IdDominioCuenta << "|" << d.NombreDominiocuenta << "|" << d.DescripcionDominioCuenta << "|"
        << d.Habilitada << "|" << d.CantEmpresas << "|" << d.CantUsuarios << "\n";
    for (const auto& u : d.TD_Users()) UserText(out, *u);
    for (const auto& r : d.TD_Roles())
        out << "  role " << r->IdRol << "|" << r->NombreRol << "|" << r->AccesoTotal << "|" << r->BuscarMaximo << "|"
            << r->CantRegistroBuscar << "|" << r->CantRegistroMultidimensional << "|" << r->TamanioReporte << "|"
            << r->IdDominioCuenta << "|" << BytesText("T", r->Access.TalvoAccess) << "|"
            << BytesText("C", r->Access.CustomAccess) << "\n";
    for (const auto& c : d.TD_Companies()) {
        out << "  company " << c->IdEmpresa << "|" << c->NombreEmpresa << "|" << c->Habilitada << "|" << c->NombreBD
            << "|" << c->TipoBD << "|" << c->UsuarioBD << "|" << c->ClaveBD() << "|"
            << (c->TD_Server ? c->TD_Server->NombreServer : "-") << "|users";
        for (const TTD_User* u : c->Users()) out << " " << u->IdUser;
        out << "\n";
    }
}

} // namespace

std::string DictionaryText(TTD_Dictionary& d)
{
    std::ostringstream out;
    for (const auto& domain : d.TD_Domains()) DomainText(out, *domain);
    // This heading tells general administrators apart from domain users, which share UserText's
    // format.
    out << "general administrators\n";
    for (const auto& u : d.TD_GeneralAdmUsers()) UserText(out, *u);
    for (const auto& s : d.TD_Servers()) {
        out << "server " << s->IDServer << "|" << s->NombreServer << "|" << s->DireccionIP << "|" << s->DBMS << "|"
            << s->ComponentesMTS << "|domains";
        // Each server lists the ids of its domains in their stored order.
        for (const TTD_Domain* domain : s->Domains()) out << " " << domain->IdDominioCuenta;
        out << "\n";
    }
    for (const auto& p : d.TD_Processes()) out << "process " << p->NumeroAtributo << "|" << p->NumeroModulo << "\n";
    for (const auto& f : d.TD_DllFiles())
        out << "dll " << f->LCN << "|" << f->TipoObjetoNegocio << "|" << f->DllName << "|" << f->ClassGuid << "|"
            << f->ProgId << "\n";
    for (const auto& s : d.TD_UpdateSources())
        out << "source " << s->IDUpdateSource << "|" << s->NombreServer << "|" << s->TipoConexionActualizacion << "|"
            << s->DireccionActualizacion << "|" << s->UsuarioFTP_HTTP << "|" << s->ClaveFTP_HTTP << "|" << s->Puerto
            << "\n";
    for (const auto& a : d.TD_AdministratorAccesses())
        out << "access " << a->IdUsuario << "|" << a->IdAtributo << "|" << a->IdOpcionMenu << "|" << a->NumeroAtributo
            << "\n";
    return out.str();
}

void LoadThroughTheReaders(TTD_Dictionary& d, dictionary::TTalvo_DictionaryMtsR& m)
{
    // value receives each reader's result and is reused for every call.
    Variant domains, servers, users, companies, roles, sources, accesses, processes, files, value;
    const auto rows = [](const Variant& data) { return VarToRecordsetRef(data); };
    m.GetDomainsInformation(domains, value);
    // Each result is checked right after its call, before the next reader runs.
    CheckVResult(value);
    m.GetServerInformation("", "", "", {}, true, servers, value);
    CheckVResult(value);
    m.GetInformationUsers(users, value);
    CheckVResult(value);
    m.GetInformationCompanies(companies, value);
    CheckVResult(value);
    m.GetInformationRoles(roles, value);
    CheckVResult(value);
    m.GetInformationUpdateSources(sources, value);
    CheckVResult(value);
    m.GetInformationAdmAccess(accesses, value);
    CheckVResult(value);
    // Processes are read for the modules InstallationModules derives from the same module.
    m.GetProcesses(InstallationModules(m), processes, value);
    CheckVResult(value);
    m.GetDllFiles(files, value);
    CheckVResult(value);
    // Domains and servers load before LoadDomainObjects, whose companies are listed under a domain
    // and print a TD_Server.
    d.LoadDomains(*rows(domains));
    d.LoadServers(*rows(servers));
    d.LoadUpdateSources(*rows(sources));
    d.LoadDomainObjects(*rows(roles), *rows(users), *rows(companies));
    // get() hands over a pointer into a temporary RecordsetRef that lives until the end of this
    // statement, which covers the call.
    d.LoadProcesses(rows(processes).get());
    d.LoadAdministratorAccesses(rows(accesses).get());
    d.LoadDllFiles(rows(files).get());
}

} // namespace kv::system::testing
