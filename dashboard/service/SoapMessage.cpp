/*
 * Builds one SOAP request at a time in a pugixml document and parses the matching answer into a
 * second one, keeping a handle to the operation element of each. InitializeRequestMessage resets
 * both and opens a new envelope. Callers append parameters under RequestBody, send RequestText,
 * then pass the reply to ReadResponse and pick results with Result. FreeStream clears everything
 * again. Elements of answers are found by local name only, so any namespace prefix is accepted.
 */
#include "dashboard/service/SoapMessage.h"

#include "dashboard/service/ServiceErrors.h"
#include "dashboard/service/ServicioTableroSoap.h"
#include "runtime/core/Seams.h"

#include <array>
#include <sstream>

namespace kv::dashboard {

namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
// Answers are capped at the channel's own bound, so text handed in by any other path is refused at
// the same size.
constexpr std::size_t kMaxResponseBytes = HttpChannel::kMaxAnswerBytes;

// Sixteen random bytes become 32 hex digits, high nibble first: a byte of 0xA3 gives "a3".
std::string newClientId()
{
    std::array<unsigned char, 16> bytes{};
    randomSource().fill(bytes.data(), bytes.size());
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

// Skips text and comment nodes; with duplicate names the first element wins, and a null node means
// none was found.
pugi::xml_node childByLocalName(pugi::xml_node parent, std::string_view name)
{
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element && LocalName(node) == name) return node;
    return {};
}

pugi::xml_node firstElement(pugi::xml_node parent)
{
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) return node;
    return {};
}

} // namespace

// Only the text after the first colon counts, and a name without a colon is returned whole; the
// prefix's namespace is not checked.
std::string_view LocalName(const pugi::xml_node& node)
{
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

SoapMessage::SoapMessage() : clientId_(newClientId()) {}

void SoapMessage::InitializeRequestMessage(std::string_view libraryName, std::string_view interfaceName,
                                           std::string_view messageName)
{
    // Without this reset, the new envelope would be appended after the old one in the same
    // document.
    FreeStream();
    interfaceName_ = interfaceName;
    messageName_ = messageName;

    pugi::xml_node declaration = request_.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node envelope = request_.append_child("SOAP-ENV:Envelope");
    envelope.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
    envelope.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    envelope.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    // SoapValues types struct parameters as "NS1:<type>", which relies on this prefix being
    // declared here.
    envelope.append_attribute("xmlns:NS1") = (std::string(kSoapActionPrefix) + std::string(interfaceName)).c_str();

    pugi::xml_node header = envelope.append_child("SOAP-ENV:Header").append_child("NS1:KvHeader");
    header.append_child("Library").text().set(std::string(libraryName).c_str());
    header.append_child("ClientID").text().set(clientId_.c_str());

    requestBody_ = envelope.append_child("SOAP-ENV:Body").append_child(("NS1:" + messageName_).c_str());
}

pugi::xml_node SoapMessage::RequestBody() { return requestBody_; }

std::string SoapMessage::RequestText() const
{
    std::ostringstream out;
    // format_raw writes no indentation or line breaks between elements.
    request_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return R"(<?xml version="1.0" encoding="utf-8"?>)" + out.str();
}

void SoapMessage::ReadResponse(std::string_view text)
{
    // Clearing before any check means a refused answer leaves no earlier result behind for Result
    // to return.
    response_.reset();
    responseBody_ = {};
    // The size is checked before parsing, so an oversized text is never loaded.
    if (text.size() > kMaxResponseBytes) throw EServiceResponseError("The server's answer is too large");
    // No DTD, no entities beyond XML's own five: pugixml skips a DOCTYPE without reading it.
    const pugi::xml_parse_result parsed =
        response_.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw EServiceResponseError(std::string("The server's answer is not valid XML: ") + parsed.description());

    pugi::xml_node envelope = firstElement(response_);
    if (!envelope || LocalName(envelope) != "Envelope")
        throw EServiceResponseError("The server's answer is not a SOAP envelope");
    pugi::xml_node body = childByLocalName(envelope, "Body");
    if (!body) throw EServiceResponseError("The server's answer has no SOAP body");
    // A Fault is looked for before the expected result, so it wins even when both are present;
    // without a faultstring the message is "SOAP Fault".
    if (pugi::xml_node fault = childByLocalName(body, "Fault")) {
        pugi::xml_node faultString = childByLocalName(fault, "faultstring");
        throw ESoapFault(faultString ? std::string(faultString.child_value()) : std::string("SOAP Fault"));
    }
    // For the operation "Version" this looks for "VersionResponse".
    pugi::xml_node result = childByLocalName(body, messageName_ + "Response");
    if (!result)
        throw EServiceResponseError("The server's answer holds no \"" + messageName_ + "Response\" element");
    responseBody_ = result;
}

pugi::xml_node SoapMessage::Result(std::string_view name) const
{
    // Before a successful ReadResponse the body handle is null, so every name throws here.
    pugi::xml_node node = responseBody_ ? childByLocalName(responseBody_, name) : pugi::xml_node{};
    if (!node) throw EServiceResponseError("The server's answer holds no \"" + std::string(name) + "\" element");
    return node;
}

void SoapMessage::FreeStream()
{
    // Resetting a document invalidates its nodes, so the stored handles are cleared along with it.
    request_.reset();
    requestBody_ = {};
    response_.reset();
    responseBody_ = {};
}

} // namespace kv::dashboard
