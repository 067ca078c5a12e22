#pragma once
// The SOAP 1.1 message the proxies build their requests in and read their answers from. One
// message is shared by the proxies of a thread; it carries the client id (made once, from the
// CSPRNG) in the header of every request, so the service ties the calls to the session that
// LoginApertura opened.
//
// Our envelope (see README.md): Envelope/Header/ClientID and Envelope/Body/<operation>, the
// operation's element in the namespace "urn:KvServicioAperturaTableroDeControl-<interface>",
// parameters as child elements in request order, values written by the XML writer (escaped, never
// glued into the text). The answer's Body holds "<operation>Response" with the result element, or
// a Fault. Elements are matched by local name; pugixml reads without DTDs or entities.

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::dashboard {

class SoapMessage {
public:
    SoapMessage();
    SoapMessage(const SoapMessage&) = delete;
    SoapMessage& operator=(const SoapMessage&) = delete;

    // 32 lower-case hexadecimal digits from the CSPRNG, made once per message object.
    const std::string& ClientID() const noexcept { return clientId_; }

    // Starts a new request for the operation; any previous request or answer is dropped.
    void InitializeRequestMessage(std::string_view libraryName, std::string_view interfaceName,
                                  std::string_view messageName);
    const std::string& InterfaceName() const noexcept { return interfaceName_; }
    const std::string& MessageName() const noexcept { return messageName_; }

    // The operation element of the request: parameters are appended to it in request order.
    pugi::xml_node RequestBody();
    // The request as UTF-8 text.
    std::string RequestText() const;

    // Reads an answer. A Fault raises ESoapFault with its faultstring alone; a text that is no SOAP
    // envelope, or whose Body holds neither the "<operation>Response" element nor a Fault, raises
    // EServiceResponseError.
    void ReadResponse(std::string_view text);
    // A result element of the answer's operation element by name; EServiceResponseError when absent.
    pugi::xml_node Result(std::string_view name) const;

    // Drops the request and the answer (the proxies call it after every call, whatever happened).
    void FreeStream();

private:
    std::string clientId_;
    std::string interfaceName_;
    std::string messageName_;
    pugi::xml_document request_;
    pugi::xml_node requestBody_;
    pugi::xml_document response_;
    pugi::xml_node responseBody_;
};

// Local name of an element ("NS1:Foo" -> "Foo").
std::string_view LocalName(const pugi::xml_node& node);

} // namespace kv::dashboard
