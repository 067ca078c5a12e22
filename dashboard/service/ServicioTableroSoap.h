#pragma once
// The client side of the dashboard service's contract: its three services, their operations and
// the proxies that turn each operation into one SOAP request over a shared SoapMessage and
// HttpChannel. The fetch thread calls LoginApertura, ObtenerListaTablero, ObtenerListaPanel,
// ObtenerListaIndicador and LogoutApertura; the other operations complete the contract.
//
// Each call sets "SOAPAction" to "urn:KvServicioAperturaTableroDeControl-<interface>#<operation>"
// with its double quotes, uses kDefaultTargetURL for that call alone when the channel has no
// address, and frees the message's stream whatever happens. Failures arrive as the EServiceError
// subclasses of ServiceErrors.h with the transport's or the service's text.

#include "dashboard/service/HttpChannel.h"
#include "dashboard/service/ServiceErrors.h"
#include "dashboard/service/ServiceTypes.h"
#include "dashboard/service/SoapMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv::dashboard {

inline constexpr std::string_view kDefaultTargetURL = "http://localhost:9099/Apertura";
inline constexpr std::string_view kSoapActionPrefix = "urn:KvServicioAperturaTableroDeControl-";

// Interface names used in requests, and the interface ids their proxies are registered under.
inline constexpr std::string_view kLoginInterfaceName = "Login";
inline constexpr std::string_view kLoginInterfaceId = "{A5290327-2029-402C-8AC9-A71518AB4E5F}";
inline constexpr std::string_view kAperturaTableroInterfaceName = "AperturaTablero";
inline constexpr std::string_view kAperturaTableroInterfaceId = "{B7C0994C-1081-4979-B5E6-1C66DE589996}";
inline constexpr std::string_view kAperturaTableroDirectoInterfaceName = "AperturaTableroDirecto";
inline constexpr std::string_view kAperturaTableroDirectoInterfaceId = "{9FBA2852-2166-44A8-8096-7BEB878587B7}";

// The SOAPAction header value, quotes included.
std::string SoapActionFor(std::string_view interfaceName, std::string_view operation);

class LoginService {
public:
    virtual ~LoginService() = default;
    virtual std::string Version() = 0;
    virtual void LoginApertura(const std::string& Llave, const std::string& Usuario, const std::string& Password) = 0;
    virtual void LogoutApertura() = 0;
};

class AperturaTableroService {
public:
    virtual ~AperturaTableroService() = default;
    virtual RoListaTablero ObtenerListaTablero() = 0;
    virtual RoListaPanel ObtenerListaPanel(const TRoTablero& Tablero) = 0;
    virtual RoListaIndicador ObtenerListaIndicador(const TRoPanel& Panel) = 0;
    virtual RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorCantidad(
        const TRoIndicador& Indicador, std::int32_t CantidadRegistros, bool IncluirResultadosFallidos) = 0;
    virtual RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorTiempo(
        const TRoIndicador& Indicador, std::int32_t Meses, bool IncluirResultadosFallidos) = 0;
};

class AperturaTableroDirectoService {
public:
    virtual ~AperturaTableroDirectoService() = default;
    virtual RoListaTablero ObtenerListaTableroDirecto(const TRoInfoLogueoDirecto& InfoLogueo) = 0;
    virtual RoListaPanel ObtenerListaPanelDirecto(const TRoInfoLogueoDirecto& InfoLogueo, const TRoTablero& Tablero) = 0;
    virtual RoListaIndicador ObtenerListaIndicadorDirecto(const TRoInfoLogueoDirecto& InfoLogueo, const TRoPanel& Panel) = 0;
    virtual RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorCantidadDirecto(
        const TRoInfoLogueoDirecto& InfoLogueo, const TRoIndicador& Indicador, std::int32_t CantidadRegistros,
        bool IncluirResultadosFallidos) = 0;
    virtual RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorTiempoDirecto(
        const TRoInfoLogueoDirecto& InfoLogueo, const TRoIndicador& Indicador, std::int32_t Meses,
        bool IncluirResultadosFallidos) = 0;
};

// The proxy factories. The message and the channel must outlive the proxy; proxies over the same
// pair share them (one call at a time, on the channel's thread).
struct CoLoginService {
    static std::unique_ptr<LoginService> Create(SoapMessage& message, HttpChannel& channel);
};
struct CoAperturaTableroService {
    static std::unique_ptr<AperturaTableroService> Create(SoapMessage& message, HttpChannel& channel);
};
struct CoAperturaTableroDirectoService {
    static std::unique_ptr<AperturaTableroDirectoService> Create(SoapMessage& message, HttpChannel& channel);
};

} // namespace kv::dashboard
