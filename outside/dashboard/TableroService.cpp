/*
 * Answers the dashboard's SOAP requests. Handle parses the envelope and finds the operation by its
 * element's local name. It requires the matching SOAPAction, checks the parameters' shape against
 * the tables below, and reads an optional KvHeader for the client ID. It then applies any injected
 * delay, fault or breakage configured for that operation and passes the request to dispatch. Login
 * operations keep sessions_, which maps a client ID to a user name under mutex_. Other operations
 * take their user from that session or, in the Directo variants, from credentials in each request.
 * The visible boards, panels, indicators or history are written back as an envelope built with
 * pugixml.
 */
#include "outside/dashboard/TableroService.h"

#include "outside/dashboard/StoredCiphers.h"

#include "platform/crypto/EncryptText.h"
#include "runtime/text/Text.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kv::tablero {

namespace {

// Used both as the NS1 namespace of answers and inside the SOAPAction a request must carry.
constexpr std::string_view kActionPrefix = "urn:KvServicioAperturaTableroDeControl-";
constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

// A request the service refuses: the text becomes the Fault's faultstring.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Text, Int and Bool are leaves checked by their text; the other kinds are structures whose
// members come from membersOf.
enum class Kind { Text, Int, Bool, Tablero, Panel, Valor, Indicador, InfoLogueo };

struct Member {
    std::string_view name;
    Kind kind;
};

// Members are matched by position, so the order here is the order a client must send. The writers
// below emit the same names in the same order, so an answer echoes the shape a request must have.
const std::vector<Member>& membersOf(Kind kind)
{
    static const std::vector<Member> tablero{{"Nombre", Kind::Text}, {"Activo", Kind::Bool}};
    static const std::vector<Member> panel{{"Nombre", Kind::Text}, {"Activo", Kind::Bool}, {"Empresa", Kind::Text},
                                           {"Usuario", Kind::Text}, {"Tablero", Kind::Tablero}};
    static const std::vector<Member> valor{
        {"Valor", Kind::Text}, {"Tipo", Kind::Text}, {"Formato", Kind::Text}, {"Variacion", Kind::Text},
        {"FechaInicioCalculo", Kind::Text}, {"FechaFinCalculo", Kind::Text}, {"ReferenciaValorMinimo", Kind::Text},
        {"ReferenciaValorMedio", Kind::Text}, {"ReferenciaValorMAximo", Kind::Text}, {"Funciono", Kind::Bool}};
    static const std::vector<Member> indicador{
        {"Codigo", Kind::Text}, {"Nombre", Kind::Text}, {"Valor", Kind::Valor}, {"ValorAnterior", Kind::Valor},
        {"Panel", Kind::Panel}, {"Descipcion", Kind::Text}, {"EsPositivo", Kind::Bool}, {"UsaValRefMin", Kind::Bool},
        {"UsaValRefMax", Kind::Bool}, {"UsaValRefMed", Kind::Bool}, {"AlmacenaValoresHistoricos", Kind::Bool},
        {"IdentificadorUnico", Kind::Text}};
    static const std::vector<Member> info{{"Llave", Kind::Text}, {"Usuario", Kind::Text}, {"Password", Kind::Text}};
    static const std::vector<Member> none;
    switch (kind) {
    case Kind::Tablero: return tablero;
    case Kind::Panel: return panel;
    case Kind::Valor: return valor;
    case Kind::Indicador: return indicador;
    case Kind::InfoLogueo: return info;
    default: return none;
    }
}

// interfaceName chooses the SOAPAction, the answer's namespace and the path dispatch takes.
struct Operation {
    std::string_view name;
    std::string_view interfaceName;
    std::vector<Member> parameters;
};

const std::vector<Operation>& operations()
{
    static const Member info{"InfoLogueo", Kind::InfoLogueo}, tablero{"Tablero", Kind::Tablero},
        panel{"Panel", Kind::Panel}, indicador{"Indicador", Kind::Indicador}, cantidad{"CantidadRegistros", Kind::Int},
        meses{"Meses", Kind::Int}, fallidos{"IncluirResultadosFallidos", Kind::Bool};
    // Each Directo operation takes InfoLogueo first and otherwise mirrors the session operation of
    // the same name, which lists relies on when it strips the suffix. LoginApertura takes its
    // credentials flat, not wrapped in InfoLogueo.
    static const std::vector<Operation> table{
        {"Version", "Login", {}},
        {"LoginApertura", "Login", {{"Llave", Kind::Text}, {"Usuario", Kind::Text}, {"Password", Kind::Text}}},
        {"LogoutApertura", "Login", {}},
        {"ObtenerListaTablero", "AperturaTablero", {}},
        {"ObtenerListaPanel", "AperturaTablero", {tablero}},
        {"ObtenerListaIndicador", "AperturaTablero", {panel}},
        {"ObtenerListaHistoricoIndicadorPorCantidad", "AperturaTablero", {indicador, cantidad, fallidos}},
        {"ObtenerListaHistoricoIndicadorPorTiempo", "AperturaTablero", {indicador, meses, fallidos}},
        {"ObtenerListaTableroDirecto", "AperturaTableroDirecto", {info}},
        {"ObtenerListaPanelDirecto", "AperturaTableroDirecto", {info, tablero}},
        {"ObtenerListaIndicadorDirecto", "AperturaTableroDirecto", {info, panel}},
        {"ObtenerListaHistoricoIndicadorPorCantidadDirecto", "AperturaTableroDirecto", {info, indicador, cantidad, fallidos}},
        {"ObtenerListaHistoricoIndicadorPorTiempoDirecto", "AperturaTableroDirecto", {info, indicador, meses, fallidos}},
    };
    return table;
}

// Drops any prefix up to the first colon, so "NS1:Panel" gives "Panel"; namespace URIs are never
// compared.
std::string_view localName(const pugi::xml_node& node)
{
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Keeps only element children, skipping text, comments and processing instructions, so whitespace
// between elements does not upset positional checks.
std::vector<pugi::xml_node> elements(const pugi::xml_node& parent)
{
    std::vector<pugi::xml_node> list;
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) list.push_back(node);
    return list;
}

// Returns the first match or an empty node. pugixml's empty node has no children, so chained
// lookups through missing parts end quietly in an empty node.
pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view name)
{
    for (pugi::xml_node node : elements(parent))
        if (localName(node) == name) return node;
    return {};
}

// Joins only direct text and CDATA children; text inside nested elements is ignored, and an empty
// node gives "".
std::string textOf(const pugi::xml_node& node)
{
    std::string value;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) value += c.value();
    return value;
}

// Checks that the element holds exactly the members of its kind, in order, each of its form.
void check(const pugi::xml_node& node, Kind kind);

// A missing or misnamed member is refused with the name that was expected; after all members
// match, the first surplus element is refused. For example, Nombre, Activo, Extra under Tablero
// gives "Elemento inesperado Extra en Tablero".
void checkMembers(const pugi::xml_node& parent, const std::vector<Member>& members)
{
    const std::vector<pugi::xml_node> found = elements(parent);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i >= found.size() || localName(found[i]) != members[i].name)
            throw Refusal("Se esperaba el elemento " + std::string(members[i].name) + " en " +
                          std::string(localName(parent)));
        check(found[i], members[i].kind);
    }
    if (found.size() > members.size())
        throw Refusal("Elemento inesperado " + std::string(localName(found[members.size()])) + " en " +
                      std::string(localName(parent)));
}

// Text only refuses child elements, and may be empty. Bool takes exactly true, false, 1 or 0. Int
// must be a whole 32-bit decimal: "-3" passes, while "12a", " 5", "+5" and "99999999999" are
// refused. That is why std::stoi can later read these fields without failing.
void check(const pugi::xml_node& node, Kind kind)
{
    const std::string value = textOf(node);
    switch (kind) {
    case Kind::Text:
        if (!elements(node).empty()) throw Refusal("El elemento " + std::string(localName(node)) + " no es un texto");
        return;
    case Kind::Bool:
        if (value != "true" && value != "false" && value != "1" && value != "0")
            throw Refusal("El elemento " + std::string(localName(node)) + " no es un valor lógico");
        return;
    case Kind::Int: {
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || error != std::errc() || end != value.data() + value.size())
            throw Refusal("El elemento " + std::string(localName(node)) + " no es un entero");
        return;
    }
    default: checkMembers(node, membersOf(kind));
    }
}

// A missing child reads as "", and in flagField anything but "true" or "1" reads as false.
std::string field(const pugi::xml_node& node, std::string_view name) { return textOf(childNamed(node, name)); }
bool flagField(const pugi::xml_node& node, std::string_view name)
{
    const std::string v = field(node, name);
    return v == "true" || v == "1";
}

// ---- Writing answers ---------------------------------------------------------------------------

void put(pugi::xml_node parent, const char* name, std::string_view value, const char* type = "xsd:string")
{
    // The value is copied into a std::string for c_str, because a string_view need not end in a
    // null. Every leaf gets an xsi:type, xsd:string unless given.
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("xsi:type") = type;
    node.text().set(std::string(value).c_str());
}
void putBool(pugi::xml_node parent, const char* name, bool value) { put(parent, name, value ? "true" : "false", "xsd:boolean"); }

pugi::xml_node structNode(pugi::xml_node parent, const char* name, const char* type)
{
    pugi::xml_node node = parent.append_child(name);
    // The NS1 prefix resolves through the namespace envelope declares on the root element.
    node.append_attribute("xsi:type") = (std::string("NS1:") + type).c_str();
    return node;
}

// A panel flattened together with its board's name and active flag, because writePanel nests the
// board inside each panel.
struct PanelText {
    std::string nombre, empresa, usuario, tablero;
    bool activo = false, tableroActivo = false;
};

void writeTablero(pugi::xml_node parent, const char* name, std::string_view nombre, bool activo)
{
    pugi::xml_node node = structNode(parent, name, "TRoTablero");
    put(node, "Nombre", nombre);
    putBool(node, "Activo", activo);
}

void writePanel(pugi::xml_node parent, const char* name, const PanelText& p)
{
    pugi::xml_node node = structNode(parent, name, "TRoPanel");
    put(node, "Nombre", p.nombre);
    putBool(node, "Activo", p.activo);
    put(node, "Empresa", p.empresa);
    put(node, "Usuario", p.usuario);
    writeTablero(node, "Tablero", p.tablero, p.tableroActivo);
}

void writeValor(pugi::xml_node parent, const char* name, const Valor& v)
{
    pugi::xml_node node = structNode(parent, name, "TRoValorIndicador");
    put(node, "Valor", v.valor);
    put(node, "Tipo", v.tipo);
    put(node, "Formato", v.formato);
    put(node, "Variacion", v.variacion);
    put(node, "FechaInicioCalculo", v.inicio);
    put(node, "FechaFinCalculo", v.fin);
    put(node, "ReferenciaValorMinimo", v.minimo);
    put(node, "ReferenciaValorMedio", v.medio);
    put(node, "ReferenciaValorMAximo", v.maximo);
    putBool(node, "Funciono", v.funciono);
}

void writeIndicador(pugi::xml_node parent, const Indicador& i, const PanelText& panel)
{
    pugi::xml_node node = structNode(parent, "TRoIndicador", "TRoIndicador");
    put(node, "Codigo", i.codigo);
    put(node, "Nombre", i.nombre);
    writeValor(node, "Valor", i.actual);
    writeValor(node, "ValorAnterior", i.anterior);
    writePanel(node, "Panel", panel);
    put(node, "Descipcion", i.descripcion);
    putBool(node, "EsPositivo", i.esPositivo);
    putBool(node, "UsaValRefMin", i.usaMin);
    putBool(node, "UsaValRefMax", i.usaMax);
    putBool(node, "UsaValRefMed", i.usaMed);
    putBool(node, "AlmacenaValoresHistoricos", i.historicos);
    put(node, "IdentificadorUnico", i.identificador);
}

// An envelope whose Body holds `<operation>Response`; `fill` writes the result into it.
template <class Fill>
std::string envelope(std::string_view interfaceName, std::string_view operation, Fill fill)
{
    pugi::xml_document document;
    pugi::xml_node env = document.append_child("SOAP-ENV:Envelope");
    env.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
    env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    env.append_attribute("xmlns:NS1") = (std::string(kActionPrefix) + std::string(interfaceName)).c_str();
    pugi::xml_node body = env.append_child("SOAP-ENV:Body");
    // The result goes into an element named after the operation, so ObtenerListaTablero answers
    // inside NS1:ObtenerListaTableroResponse.
    fill(body.append_child(("NS1:" + std::string(operation) + "Response").c_str()));
    std::ostringstream out;
    // Saved without pugixml's declaration so that the fixed utf-8 declaration can be prepended by
    // hand.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return R"(<?xml version="1.0" encoding="utf-8"?>)" + out.str();
}

PanelText panelFrom(const pugi::xml_node& node)
{
    // When the caller's panel has no Tablero, its name reads as "" and its flag as false.
    const pugi::xml_node tablero = childNamed(node, "Tablero");
    return {field(node, "Nombre"), field(node, "Empresa"), field(node, "Usuario"), field(tablero, "Nombre"),
            flagField(node, "Activo"), flagField(tablero, "Activo")};
}

// Month number (year * 12 + month - 1) of a "dd/mm/yyyy ..." text; nothing when it is no date.
std::optional<int> monthOf(std::string_view text)
{
    int day = 0, month = 0, year = 0;
    // Only the first ten characters are read, so any time after the date is ignored.
    if (text.size() < 10 || text[2] != '/' || text[5] != '/') return std::nullopt;
    auto number = [&](std::size_t at, std::size_t length, int& out) {
        // A slot counts only when its digits fill it exactly: "3/" in the month slot stops early
        // and is refused. The day is never range-checked. For example, "01/03/0100" gives 100 * 12
        // + 2 = 1202.
        return std::from_chars(text.data() + at, text.data() + at + length, out).ptr == text.data() + at + length;
    };
    if (!number(0, 2, day) || !number(3, 2, month) || !number(6, 4, year) || month < 1 || month > 12) return std::nullopt;
    return year * 12 + month - 1;
}

int currentMonth()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Uses the same numbering as monthOf, in local time, so subtracting the two gives whole
    // months.
    return (local.tm_year + 1900) * 12 + local.tm_mon;
}

} // namespace

// body points into the document Handle parsed, so a Request is valid only while Handle runs;
// operation points into the static table.
struct TableroService::Request {
    const Operation* operation = nullptr;
    pugi::xml_node body;   // the operation's element
    std::string clientId;
    // The source passed on to the guess limits.
    std::string caller;
    pugi::xml_node parameter(std::string_view name) const { return childNamed(body, name); }
};

TableroService::TableroService(TableroData data, std::filesystem::path privateKeyFile, Mischief mischief,
                               std::filesystem::path passwordKeyFile, GuessLimits guessLimits)
    : data_(std::move(data)), privateKeyFile_(std::move(privateKeyFile)), passwordKeyFile_(std::move(passwordKeyFile)),
      mischief_(std::move(mischief)), guesses_(guessLimits), unknownUser_(UnknownUser(data_.usuarios))
{
}

HttpAnswer TableroService::Fault(int status, std::string_view faultCode, std::string_view faultString)
{
    pugi::xml_document document;
    pugi::xml_node env = document.append_child("SOAP-ENV:Envelope");
    env.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
    pugi::xml_node fault = env.append_child("SOAP-ENV:Body").append_child("SOAP-ENV:Fault");
    // The code is qualified with the envelope prefix, so "Client" becomes "SOAP-ENV:Client".
    fault.append_child("faultcode").text().set(("SOAP-ENV:" + std::string(faultCode)).c_str());
    fault.append_child("faultstring").text().set(std::string(faultString).c_str());
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return {status, R"(<?xml version="1.0" encoding="utf-8"?>)" + out.str()};
}

HttpAnswer TableroService::Handle(std::string_view soapAction, std::string_view body, std::string_view caller)
{
    pugi::xml_document document;
    // No DTD, no entities beyond XML's own: pugixml skips a DOCTYPE without reading it.
    if (!document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8))
        return Fault(500, "Client", "Mensaje SOAP no válido");
    const std::vector<pugi::xml_node> top = elements(document);
    // Exactly one top-level Envelope with a Body holding exactly one element is accepted; any
    // break in that chain leaves inBody empty and gives the same fault.
    const pugi::xml_node env = top.size() == 1 && localName(top[0]) == "Envelope" ? top[0] : pugi::xml_node{};
    const pugi::xml_node soapBody = env ? childNamed(env, "Body") : pugi::xml_node{};
    const std::vector<pugi::xml_node> inBody = soapBody ? elements(soapBody) : std::vector<pugi::xml_node>{};
    if (inBody.size() != 1) return Fault(500, "Client", "Mensaje SOAP no válido");

    Request request;
    request.body = inBody[0];
    request.caller = caller;
    const std::string_view name = localName(request.body);
    for (const Operation& op : operations())
        if (op.name == name) request.operation = &op;
    // An unknown name is refused before the SOAPAction is looked at.
    if (!request.operation) return Fault(500, "Client", "Operación desconocida: " + std::string(name));

    // The quotes are part of the expected value, e.g.
    // "\"urn:KvServicioAperturaTableroDeControl-Login#LoginApertura\"".
    const std::string expected = "\"" + std::string(kActionPrefix) + std::string(request.operation->interfaceName) +
                                 "#" + std::string(name) + "\"";
    if (soapAction != expected) return Fault(500, "Client", "SOAPAction no válido para " + std::string(name));
    try {
        checkMembers(request.body, request.operation->parameters);
    } catch (const Refusal& refusal) {
        return Fault(500, "Client", refusal.what());
    }
    // The header is optional. Without it clientId stays empty, so login operations are refused and
    // session operations find no session.
    if (pugi::xml_node header = childNamed(childNamed(env, "Header"), "KvHeader")) {
        if (field(header, "Library") != "NewLibrary") return Fault(500, "Client", "Biblioteca desconocida");
        request.clientId = field(header, "ClientID");
    }

    std::string op(name);
    std::chrono::milliseconds delay{0};
    std::optional<std::string> failure, breakage;
    {
        // Taken because the failure counter is changed here; the sleep below happens after the
        // lock is released, so a delay does not hold back other requests.
        std::lock_guard lock(mutex_);
        if (auto d = mischief_.delays.find(op); d != mischief_.delays.end()) delay = d->second;
        // A negative remaining faults every time, a positive one counts down, and zero does
        // nothing. With remaining 2, two calls fault and the third is answered normally.
        if (auto f = mischief_.failures.find(op); f != mischief_.failures.end() && f->second.remaining != 0) {
            failure = f->second.faultString;
            if (f->second.remaining > 0) --f->second.remaining;
        }
        if (auto b = mischief_.breakages.find(op); b != mischief_.breakages.end()) breakage = b->second;
    }
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    if (failure) return Fault(500, "Server", *failure);
    // A breakage replaces the answer outright, except "truncated", which only marks the real
    // answer once it has been built.
    if (breakage == "http-error") return {503, "Servicio no disponible"};
    if (breakage == "malformed") return {200, R"(<?xml version="1.0"?><SOAP-ENV:Envelope><SOAP-ENV:Body><NS1:)"};

    HttpAnswer answer;
    try {
        answer = dispatch(request);
    } catch (const Refusal& refusal) {
        return Fault(500, "Server", refusal.what());
    }
    answer.truncate = breakage == "truncated";
    return answer;
}

// A source held back is refused without looking at the password; otherwise the outcome moves the
// count of failures of the caller's source.
const Usuario* TableroService::authenticate(std::string_view llave, std::string_view usuario, std::string_view password,
                                            std::string_view caller)
{
    const Usuario* user = nullptr;
    // The check reports its outcome to the guess limits; if Checked never runs it, user stays
    // null.
    guesses_.Checked(usuario, caller, [&] {
        user = checkPassword(llave, usuario, password);
        return user != nullptr;
    });
    return user;
}

// A name that is no user's is checked against a stand-in of the same cost, so the time taken
// tells known names from unknown ones no more than the answer does.
const Usuario* TableroService::checkPassword(std::string_view llave, std::string_view usuario,
                                             std::string_view password) const
{
    // A wrong installation key is refused before any deciphering or key derivation.
    if (!data_.llave.empty() && llave != data_.llave) return nullptr;
    // Names are matched ignoring case; an unknown one is checked against unknownUser_, which no
    // password matches, so only a known name with a right password returns a user.
    const auto named = std::find_if(data_.usuarios.begin(), data_.usuarios.end(),
                                    [&](const Usuario& u) { return text::equalsIgnoreCase(u.nombre, usuario); });
    const Usuario& checked = named == data_.usuarios.end() ? unknownUser_ : *named;
    try {
        // Each block costs a private-key operation: a field of more blocks than the longest
        // password needs is refused before any of them is deciphered.
        const bool kept = !passwordKeyFile_.empty();
        std::string clear = DecryptTextWithOwnerOnlyKey(password, privateKeyFile_,
                                                        kept ? kMaxKeptPasswordBlocks : kMaxPasswordBlocks);
        // A stored cipher text (any user's kept password) deciphers to a right password too: it is
        // refused unread.
        if (kept && data_.storedCiphers && data_.storedCiphers->CarriedBy(clear)) return nullptr;
        // With a password key, the first layer's clear text is itself a cipher text and is
        // deciphered a second time.
        if (kept) clear = DecryptTextWithOwnerOnlyKey(clear, passwordKeyFile_, kMaxPasswordBlocks);
        // An over-long clear text is refused without deriving.
        const bool right = clear.size() <= kMaxPasswordBytes && CheckPassword(checked, clear);
        return right && named != data_.usuarios.end() ? &*named : nullptr;
    } catch (const kv::Exception&) {
        return nullptr;   // a layer does not decipher: not this user's password (the reason is not told)
    } catch (const std::runtime_error& error) {
        // The stored texts cannot be read (a source changed for the worse): nothing is taken on trust.
        std::cerr << "kvtablerod: " << error.what() << std::endl;
        return nullptr;
    }
}

// Returns the session's user only while its client ID is known; sessions_ holds the stored nombre,
// not the typed name, so the exact comparison finds it.
const Usuario* TableroService::sessionUser(const Request& request) const
{
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(request.clientId);
    if (request.clientId.empty() || found == sessions_.end()) return nullptr;
    for (const Usuario& u : data_.usuarios)
        if (u.nombre == found->second) return &u;
    return nullptr;
}

const Usuario* TableroService::directUser(const Request& request)
{
    const pugi::xml_node info = request.parameter("InfoLogueo");
    // Credentials come with every request; missing parts read as empty strings and simply fail.
    return authenticate(field(info, "Llave"), field(info, "Usuario"), field(info, "Password"), request.caller);
}

HttpAnswer TableroService::login(const Request& request)
{
    const std::string_view op = request.operation->name;
    // Version needs no client ID and no user.
    if (op == "Version")
        return {200, envelope("Login", op, [](pugi::xml_node r) { put(r, "Version", "1.0"); })};
    if (request.clientId.empty()) throw Refusal("Falta el identificador de cliente");
    if (op == "LogoutApertura") {
        std::lock_guard lock(mutex_);
        // Logging out an ID that has no session is not an error.
        sessions_.erase(request.clientId);
    } else {
        const Usuario* user = authenticate(field(request.body, "Llave"), field(request.body, "Usuario"),
                                           field(request.body, "Password"), request.caller);
        // A wrong key, name or password all give the same message.
        if (!user) throw Refusal("Usuario o contraseña no válidos");
        std::lock_guard lock(mutex_);
        // A later login with the same client ID replaces that session's user. The lock is held
        // only for the map write, not during the slow check.
        sessions_[request.clientId] = user->nombre;
    }
    return {200, envelope("Login", op, [](pugi::xml_node) {})};
}

HttpAnswer TableroService::dispatch(const Request& request)
{
    const std::string_view iface = request.operation->interfaceName;
    if (iface == "Login") return login(request);
    const bool direct = iface == "AperturaTableroDirecto";
    const Usuario* user = direct ? directUser(request) : sessionUser(request);
    if (!user)
        throw Refusal(direct ? "Usuario o contraseña no válidos" : "Debe iniciar la sesión con LoginApertura");
    return lists(request, *user, direct);
}

HttpAnswer TableroService::lists(const Request& request, const Usuario& user, bool direct)
{
    std::string op(request.operation->name);
    // Strips the seven-character suffix, so "ObtenerListaPanelDirecto" is handled as
    // "ObtenerListaPanel"; answers still use the full name.
    if (direct) op.resize(op.size() - std::string_view("Directo").size());
    const std::string_view iface = request.operation->interfaceName;
    // A panel with no usuario is visible to everyone; otherwise only to that name, ignoring case.
    const auto visible = [&](const Panel& p) { return p.usuario.empty() || text::equalsIgnoreCase(p.usuario, user.nombre); };
    // Board names match exactly, and the first match wins.
    const auto findTablero = [&](const std::string& nombre) -> const Tablero& {
        for (const Tablero& t : data_.tableros)
            if (t.nombre == nombre) return t;
        throw Refusal("El tablero no existe: " + nombre);
    };
    // Among visible panels of that name, one whose company matches is preferred, else the first.
    // With panels P of company A and P of company B, Empresa B gives B's and Empresa C gives A's.
    const auto findPanel = [&](const pugi::xml_node& node) -> const Panel& {
        // Panels of a board may share a name across companies: the company decides, when it is one.
        const Tablero& t = findTablero(field(childNamed(node, "Tablero"), "Nombre"));
        const Panel* byName = nullptr;
        for (const Panel& p : t.paneles) {
            if (p.nombre != field(node, "Nombre") || !visible(p)) continue;
            if (p.empresa == field(node, "Empresa")) return p;
            if (!byName) byName = &p;
        }
        if (byName) return *byName;
        throw Refusal("El panel no existe: " + field(node, "Nombre"));
    };
    const auto panelText = [&](const Tablero& t, const Panel& p) {
        // A panel open to all is reported as belonging to the caller.
        return PanelText{p.nombre, p.empresa, p.usuario.empty() ? user.nombre : p.usuario, t.nombre, p.activo, t.activo};
    };

    if (op == "ObtenerListaTablero")
        return {200, envelope(iface, request.operation->name, [&](pugi::xml_node r) {
                    pugi::xml_node list = r.append_child("ListaTablero");
                    // Every board is listed, regardless of activo or of panel visibility.
                    for (const Tablero& t : data_.tableros) writeTablero(list, "TRoTablero", t.nombre, t.activo);
                })};
    if (op == "ObtenerListaPanel") {
        const Tablero& t = findTablero(field(request.parameter("Tablero"), "Nombre"));
        return {200, envelope(iface, request.operation->name, [&](pugi::xml_node r) {
                    pugi::xml_node list = r.append_child("ListaPanel");
                    // Inactive panels are listed; only invisible ones are left out.
                    for (const Panel& p : t.paneles)
                        if (visible(p)) writePanel(list, "TRoPanel", panelText(t, p));
                })};
    }
    if (op == "ObtenerListaIndicador") {
        const pugi::xml_node asked = request.parameter("Panel");
        const Panel& p = findPanel(asked);
        // Each indicator carries the panel as the caller sent it.
        const PanelText echo = panelFrom(asked);
        return {200, envelope(iface, request.operation->name, [&](pugi::xml_node r) {
                    pugi::xml_node list = r.append_child("ListaIndicador");
                    for (const Indicador& i : p.indicadores) writeIndicador(list, i, echo);
                })};
    }
    // The two history operations.
    const pugi::xml_node asked = request.parameter("Indicador");
    const Panel& p = findPanel(childNamed(asked, "Panel"));
    const Indicador* indicador = nullptr;
    // If several indicators share the code, the last one wins.
    for (const Indicador& i : p.indicadores)
        if (i.codigo == field(asked, "Codigo")) indicador = &i;
    if (!indicador) throw Refusal("El indicador no existe: " + field(asked, "Codigo"));
    const bool withFailed = flagField(request.body, "IncluirResultadosFallidos");
    std::vector<const Valor*> chosen;
    for (const Valor& v : indicador->historia)
        if (withFailed || v.funciono) chosen.push_back(&v);
    if (op == "ObtenerListaHistoricoIndicadorPorCantidad") {
        const int count = std::max(0, std::stoi(field(request.body, "CantidadRegistros")));
        // Keeps the newest count values: with 5 chosen and count 2, the last 2 remain; a count of
        // 0 or below removes them all.
        if (chosen.size() > static_cast<std::size_t>(count)) chosen.erase(chosen.begin(), chosen.end() - count);
    } else {
        const int months = std::stoi(field(request.body, "Meses"));
        const int now = currentMonth();
        // Drops values whose end date is unreadable or lies months or more before now: with months
        // 1, a value from the previous month has a difference of 1 and goes.
        std::erase_if(chosen, [&](const Valor* v) {
            const auto month = monthOf(v->fin);
            return !month || now - *month >= months;
        });
    }
    return {200, envelope(iface, request.operation->name, [&](pugi::xml_node r) {
                pugi::xml_node list = r.append_child("ListaValor");
                for (const Valor* v : chosen) writeValor(list, "TRoValorIndicador", *v);
            })};
}

} // namespace kv::tablero
