/*
 * Implements the three service interfaces as proxies over one shared SoapMessage and HttpChannel,
 * held by reference. They must outlive every proxy the Create functions return. Each operation
 * goes through Proxy::call: fall back to the default target when the address is blank, start the
 * request, set SOAPAction, write the parameters, dispatch, and turn a non-200 answer into an
 * error. Then the response is parsed and the named result element is read. Every call rebuilds the
 * same message, so one message serves one call at a time.
 */
#include "dashboard/service/ServicioTableroSoap.h"

#include "dashboard/service/SoapValues.h"

namespace kv::dashboard {

std::string SoapActionFor(std::string_view interfaceName, std::string_view operation)
{
    // The value is quoted, with "#" between interface and operation: interface "I" and operation
    // "Version" give a quoted prefix, then "I#Version".
    return "\"" + std::string(kSoapActionPrefix) + std::string(interfaceName) + "#" + std::string(operation) + "\"";
}

namespace {

// What every proxy shares: one request per operation over the shared message and channel.
class Proxy {
protected:
    Proxy(SoapMessage& message, HttpChannel& channel, std::string_view interfaceName)
        : message_(message), channel_(channel), interfaceName_(interfaceName)
    {
    }

    // Writes the parameters with `write`, sends the request and reads the result with `read`.
    template <class Write, class Read>
    auto call(std::string_view operation, Write write, Read read)
    {
        // An address of blanks only is no address: the call goes to the default target, and the
        // address is given back as it was.
        struct Release {
            SoapMessage& message;
            HttpChannel& channel;
            std::string given;
            bool defaultTarget;
            // The destructor runs on every exit, a throw from Dispatch or from reading included.
            // It frees the message stream and puts back the blank address the caller had.
            ~Release()
            {
                message.FreeStream();
                if (defaultTarget) channel.setTargetURL(given);
            }
        } release{message_, channel_, channel_.TargetURL(),
                  channel_.TargetURL().find_first_not_of(" \t\r\n") == std::string::npos};
        if (release.defaultTarget) channel_.setTargetURL(std::string(kDefaultTargetURL));

        message_.InitializeRequestMessage(kLibraryName, interfaceName_, operation);
        channel_.setHeader("SOAPAction", SoapActionFor(interfaceName_, operation));
        // Parameters are written in the order the service expects its elements; each lambda below
        // keeps that order.
        write(message_.RequestBody());
        const HttpChannel::Answer answer = channel_.Dispatch(message_.RequestText());
        // A non-200 body is parsed only to find a Fault.
        if (answer.status != 200) {
            // A Fault comes with status 500; any other failure status is reported by its number.
            try {
                // An ESoapFault from the parse is passed on as it is. Any other service error from
                // it is dropped, so the caller sees the status number instead.
                message_.ReadResponse(answer.body);
            } catch (const ESoapFault&) {
                throw;
            } catch (const EServiceError&) {
            }
            throw EServiceResponseError("The server answered with HTTP status " + std::to_string(answer.status));
        }
        // On 200 the answer must parse as a SOAP message before `read` looks up the result
        // element.
        message_.ReadResponse(answer.body);
        return read();
    }

    pugi::xml_node result(std::string_view name) const { return message_.Result(name); }

private:
    SoapMessage& message_;
    HttpChannel& channel_;
    std::string interfaceName_;
};

// The reader for operations that give nothing back.
auto nothing = [] {};
// The writer for operations without parameters: the body is left empty.
auto noParameters = [](pugi::xml_node) {};

// Proxy is a private base here (no access given), so callers see only the service interface.
class LoginProxy final : public LoginService, Proxy {
public:
    LoginProxy(SoapMessage& m, HttpChannel& c) : Proxy(m, c, kLoginInterfaceName) {}

    std::string Version() override
    {
        return call("Version", noParameters, [&] { return soap::readString(result("Version")); });
    }
    void LoginApertura(const std::string& Llave, const std::string& Usuario, const std::string& Password) override
    {
        call("LoginApertura",
             [&](pugi::xml_node body) {
                 soap::writeString(body, "Llave", Llave);
                 soap::writeString(body, "Usuario", Usuario);
                 soap::writeString(body, "Password", Password);
             },
             nothing);
    }
    void LogoutApertura() override { call("LogoutApertura", noParameters, nothing); }
};

class AperturaTableroProxy final : public AperturaTableroService, Proxy {
public:
    AperturaTableroProxy(SoapMessage& m, HttpChannel& c) : Proxy(m, c, kAperturaTableroInterfaceName) {}

    RoListaTablero ObtenerListaTablero() override
    {
        return call("ObtenerListaTablero", noParameters,
                    [&] { return soap::readArray<TRoTablero>(result("ListaTablero")); });
    }
    RoListaPanel ObtenerListaPanel(const TRoTablero& Tablero) override
    {
        return call("ObtenerListaPanel", [&](pugi::xml_node body) { soap::write(body, "Tablero", Tablero); },
                    [&] { return soap::readArray<TRoPanel>(result("ListaPanel")); });
    }
    RoListaIndicador ObtenerListaIndicador(const TRoPanel& Panel) override
    {
        return call("ObtenerListaIndicador", [&](pugi::xml_node body) { soap::write(body, "Panel", Panel); },
                    [&] { return soap::readArray<TRoIndicador>(result("ListaIndicador")); });
    }
    // The indicator goes first, then the record count, then the flag for failed results. The
    // answer is read from "ListaValor".
    RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorCantidad(
        const TRoIndicador& Indicador, std::int32_t CantidadRegistros, bool IncluirResultadosFallidos) override
    {
        return call("ObtenerListaHistoricoIndicadorPorCantidad",
                    [&](pugi::xml_node body) {
                        soap::write(body, "Indicador", Indicador);
                        soap::writeInteger(body, "CantidadRegistros", CantidadRegistros);
                        soap::writeBoolean(body, "IncluirResultadosFallidos", IncluirResultadosFallidos);
                    },
                    [&] { return soap::readArray<TRoValorIndicador>(result("ListaValor")); });
    }
    RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorTiempo(
        const TRoIndicador& Indicador, std::int32_t Meses, bool IncluirResultadosFallidos) override
    {
        return call("ObtenerListaHistoricoIndicadorPorTiempo",
                    [&](pugi::xml_node body) {
                        soap::write(body, "Indicador", Indicador);
                        soap::writeInteger(body, "Meses", Meses);
                        soap::writeBoolean(body, "IncluirResultadosFallidos", IncluirResultadosFallidos);
                    },
                    [&] { return soap::readArray<TRoValorIndicador>(result("ListaValor")); });
    }
};

class AperturaTableroDirectoProxy final : public AperturaTableroDirectoService, Proxy {
public:
    AperturaTableroDirectoProxy(SoapMessage& m, HttpChannel& c) : Proxy(m, c, kAperturaTableroDirectoInterfaceName) {}

    // Each direct operation writes the InfoLogueo credentials ahead of its other parameters.
    RoListaTablero ObtenerListaTableroDirecto(const TRoInfoLogueoDirecto& InfoLogueo) override
    {
        return call("ObtenerListaTableroDirecto",
                    [&](pugi::xml_node body) { soap::write(body, "InfoLogueo", InfoLogueo); },
                    [&] { return soap::readArray<TRoTablero>(result("ListaTablero")); });
    }
    RoListaPanel ObtenerListaPanelDirecto(const TRoInfoLogueoDirecto& InfoLogueo, const TRoTablero& Tablero) override
    {
        return call("ObtenerListaPanelDirecto",
                    [&](pugi::xml_node body) {
                        soap::write(body, "InfoLogueo", InfoLogueo);
                        soap::write(body, "Tablero", Tablero);
                    },
                    [&] { return soap::readArray<TRoPanel>(result("ListaPanel")); });
    }
    RoListaIndicador ObtenerListaIndicadorDirecto(const TRoInfoLogueoDirecto& InfoLogueo, const TRoPanel& Panel) override
    {
        return call("ObtenerListaIndicadorDirecto",
                    [&](pugi::xml_node body) {
                        soap::write(body, "InfoLogueo", InfoLogueo);
                        soap::write(body, "Panel", Panel);
                    },
                    [&] { return soap::readArray<TRoIndicador>(result("ListaIndicador")); });
    }
    RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorCantidadDirecto(
        const TRoInfoLogueoDirecto& InfoLogueo, const TRoIndicador& Indicador, std::int32_t CantidadRegistros,
        bool IncluirResultadosFallidos) override
    {
        return call("ObtenerListaHistoricoIndicadorPorCantidadDirecto",
                    [&](pugi::xml_node body) {
                        soap::write(body, "InfoLogueo", InfoLogueo);
                        soap::write(body, "Indicador", Indicador);
                        soap::writeInteger(body, "CantidadRegistros", CantidadRegistros);
                        soap::writeBoolean(body, "IncluirResultadosFallidos", IncluirResultadosFallidos);
                    },
                    [&] { return soap::readArray<TRoValorIndicador>(result("ListaValor")); });
    }
    RoListaHistoricoIndicador ObtenerListaHistoricoIndicadorPorTiempoDirecto(
        const TRoInfoLogueoDirecto& InfoLogueo, const TRoIndicador& Indicador, std::int32_t Meses,
        bool IncluirResultadosFallidos) override
    {
        return call("ObtenerListaHistoricoIndicadorPorTiempoDirecto",
                    [&](pugi::xml_node body) {
                        soap::write(body, "InfoLogueo", InfoLogueo);
                        soap::write(body, "Indicador", Indicador);
                        soap::writeInteger(body, "Meses", Meses);
                        soap::writeBoolean(body, "IncluirResultadosFallidos", IncluirResultadosFallidos);
                    },
                    [&] { return soap::readArray<TRoValorIndicador>(result("ListaValor")); });
    }
};

} // namespace

// The proxy keeps references to `message` and `channel`, so both must stay alive while it is used.
std::unique_ptr<LoginService> CoLoginService::Create(SoapMessage& message, HttpChannel& channel)
{
    return std::make_unique<LoginProxy>(message, channel);
}

std::unique_ptr<AperturaTableroService> CoAperturaTableroService::Create(SoapMessage& message, HttpChannel& channel)
{
    return std::make_unique<AperturaTableroProxy>(message, channel);
}

std::unique_ptr<AperturaTableroDirectoService> CoAperturaTableroDirectoService::Create(SoapMessage& message,
                                                                                       HttpChannel& channel)
{
    return std::make_unique<AperturaTableroDirectoProxy>(message, channel);
}

} // namespace kv::dashboard
