/*
 * Maps the contract's structures to SOAP elements and back. Each write overload appends one
 * element typed with xsi:type, and structures recurse into their fields in a fixed order: a
 * TRoIndicador holds two TRoValorIndicador and a TRoPanel, which in turn holds a TRoTablero. Each
 * read overload mirrors its writer but finds fields by local name through child, so the order of
 * an answer's elements does not matter there, while a missing one throws EServiceResponseError.
 * The xsi and NS1 prefixes used here are the ones SoapMessage declares on the envelope.
 */
#include "dashboard/service/SoapValues.h"

#include "dashboard/service/ServiceErrors.h"
#include "dashboard/service/SoapMessage.h"

#include <charconv>
#include <string>

namespace kv::dashboard::soap {

namespace {

pugi::xml_node addElement(pugi::xml_node parent, std::string_view name, const char* type)
{
    // pugixml takes null-terminated names, hence the temporary string.
    pugi::xml_node node = parent.append_child(std::string(name).c_str());
    node.append_attribute("xsi:type") = type;
    return node;
}

pugi::xml_node addStruct(pugi::xml_node parent, std::string_view name, const char* typeName)
{
    // For a panel the type becomes "NS1:TRoPanel".
    return addElement(parent, name, (std::string("NS1:") + typeName).c_str());
}

// The child element of that local name; a missing one means the answer is not what the contract says.
pugi::xml_node child(pugi::xml_node element, std::string_view name)
{
    // Elements only, matched by local name; with duplicates the first is read.
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element && LocalName(node) == name) return node;
    throw EServiceResponseError("The element \"" + std::string(name) + "\" is missing in \"" +
                                std::string(LocalName(element)) + "\"");
}

bool readBoolean(pugi::xml_node element)
{
    // The raw text is compared without trimming, so " true" or "True" is refused along with
    // anything other than the four accepted spellings.
    const std::string text = readString(element);
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    throw EServiceResponseError("\"" + text + "\" is not a valid Boolean value in \"" +
                                std::string(LocalName(element)) + "\"");
}

// text and boolean combine lookup and conversion, so each field must both exist and be a simple
// value.
std::string text(pugi::xml_node element, std::string_view name) { return readString(child(element, name)); }
bool boolean(pugi::xml_node element, std::string_view name) { return readBoolean(child(element, name)); }

} // namespace

void writeString(pugi::xml_node parent, std::string_view name, std::string_view value)
{
    // pugixml escapes the value when the document is written.
    addElement(parent, name, "xsd:string").text().set(std::string(value).c_str());
}

void writeBoolean(pugi::xml_node parent, std::string_view name, bool value)
{
    addElement(parent, name, "xsd:boolean").text().set(value ? "true" : "false");
}

void writeInteger(pugi::xml_node parent, std::string_view name, std::int32_t value)
{
    // std::to_string writes the decimal form, e.g. -5 as "-5", which fits xsd:int for the whole
    // int32 range.
    addElement(parent, name, "xsd:int").text().set(std::to_string(value).c_str());
}

void write(pugi::xml_node parent, std::string_view name, const TRoTablero& value)
{
    // Field order here is the order in which the service checks the complex type's elements, so
    // reordering these lines changes the request.
    pugi::xml_node node = addStruct(parent, name, "TRoTablero");
    writeString(node, "Nombre", value.Nombre);
    writeBoolean(node, "Activo", value.Activo);
}

void write(pugi::xml_node parent, std::string_view name, const TRoPanel& value)
{
    pugi::xml_node node = addStruct(parent, name, "TRoPanel");
    writeString(node, "Nombre", value.Nombre);
    writeBoolean(node, "Activo", value.Activo);
    writeString(node, "Empresa", value.Empresa);
    writeString(node, "Usuario", value.Usuario);
    // The nested board is written as a full TRoTablero element named "Tablero".
    write(node, "Tablero", value.Tablero);
}

void write(pugi::xml_node parent, std::string_view name, const TRoValorIndicador& value)
{
    pugi::xml_node node = addStruct(parent, name, "TRoValorIndicador");
    writeString(node, "Valor", value.Valor);
    writeString(node, "Tipo", value.Tipo);
    writeString(node, "Formato", value.Formato);
    writeString(node, "Variacion", value.Variacion);
    writeString(node, "FechaInicioCalculo", value.FechaInicioCalculo);
    writeString(node, "FechaFinCalculo", value.FechaFinCalculo);
    writeString(node, "ReferenciaValorMinimo", value.ReferenciaValorMinimo);
    writeString(node, "ReferenciaValorMedio", value.ReferenciaValorMedio);
    // Element names must match the contract letter for letter, including their capitals.
    writeString(node, "ReferenciaValorMAximo", value.ReferenciaValorMAximo);
    writeBoolean(node, "Funciono", value.Funciono);
}

void write(pugi::xml_node parent, std::string_view name, const TRoIndicador& value)
{
    pugi::xml_node node = addStruct(parent, name, "TRoIndicador");
    writeString(node, "Codigo", value.Codigo);
    writeString(node, "Nombre", value.Nombre);
    // Valor and ValorAnterior share TRoValorIndicador's layout, and Panel carries its own Tablero,
    // so one indicator spans three levels of elements.
    write(node, "Valor", value.Valor);
    write(node, "ValorAnterior", value.ValorAnterior);
    write(node, "Panel", value.Panel);
    writeString(node, "Descipcion", value.Descipcion);
    writeBoolean(node, "EsPositivo", value.EsPositivo);
    writeBoolean(node, "UsaValRefMin", value.UsaValRefMin);
    writeBoolean(node, "UsaValRefMax", value.UsaValRefMax);
    writeBoolean(node, "UsaValRefMed", value.UsaValRefMed);
    writeBoolean(node, "AlmacenaValoresHistoricos", value.AlmacenaValoresHistoricos);
    writeString(node, "IdentificadorUnico", value.IdentificadorUnico);
}

void write(pugi::xml_node parent, std::string_view name, const TRoInfoLogueoDirecto& value)
{
    // This type is written only, as a request parameter of the Directo operations; no read
    // overload here takes it.
    pugi::xml_node node = addStruct(parent, name, "TRoInfoLogueoDirecto");
    writeString(node, "Llave", value.Llave);
    writeString(node, "Usuario", value.Usuario);
    writeString(node, "Password", value.Password);
}

std::string readString(pugi::xml_node element)
{
    // Only character data counts: an element inside a scalar is malformed.
    std::string value;
    // Text and CDATA pieces are joined in document order; comments and processing instructions are
    // passed over, and an empty element yields an empty string.
    for (pugi::xml_node node = element.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) value += node.value();
        else if (node.type() == pugi::node_element)
            throw EServiceResponseError("The element \"" + std::string(LocalName(element)) + "\" is not a simple value");
    }
    return value;
}

void read(pugi::xml_node element, TRoTablero& value)
{
    value.Nombre = text(element, "Nombre");
    value.Activo = boolean(element, "Activo");
}

void read(pugi::xml_node element, TRoPanel& value)
{
    value.Nombre = text(element, "Nombre");
    value.Activo = boolean(element, "Activo");
    value.Empresa = text(element, "Empresa");
    value.Usuario = text(element, "Usuario");
    // child throws before read is reached when the nested element is absent, naming both elements
    // in the message.
    read(child(element, "Tablero"), value.Tablero);
}

void read(pugi::xml_node element, TRoValorIndicador& value)
{
    value.Valor = text(element, "Valor");
    value.Tipo = text(element, "Tipo");
    value.Formato = text(element, "Formato");
    value.Variacion = text(element, "Variacion");
    value.FechaInicioCalculo = text(element, "FechaInicioCalculo");
    value.FechaFinCalculo = text(element, "FechaFinCalculo");
    value.ReferenciaValorMinimo = text(element, "ReferenciaValorMinimo");
    value.ReferenciaValorMedio = text(element, "ReferenciaValorMedio");
    value.ReferenciaValorMAximo = text(element, "ReferenciaValorMAximo");
    // Fields are assigned as they are read, so when one throws, the earlier ones have already been
    // stored in value.
    value.Funciono = boolean(element, "Funciono");
}

void read(pugi::xml_node element, TRoIndicador& value)
{
    value.Codigo = text(element, "Codigo");
    value.Nombre = text(element, "Nombre");
    // Nested structures are read through the same child lookup, so a missing Valor fails with "The
    // element "Valor" is missing in ..." naming the indicator's element.
    read(child(element, "Valor"), value.Valor);
    read(child(element, "ValorAnterior"), value.ValorAnterior);
    read(child(element, "Panel"), value.Panel);
    value.Descipcion = text(element, "Descipcion");
    value.EsPositivo = boolean(element, "EsPositivo");
    value.UsaValRefMin = boolean(element, "UsaValRefMin");
    value.UsaValRefMax = boolean(element, "UsaValRefMax");
    value.UsaValRefMed = boolean(element, "UsaValRefMed");
    value.AlmacenaValoresHistoricos = boolean(element, "AlmacenaValoresHistoricos");
    value.IdentificadorUnico = text(element, "IdentificadorUnico");
}

} // namespace kv::dashboard::soap
