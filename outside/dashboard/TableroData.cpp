/*
 * Loads the dashboard's users and boards from an XML file with pugixml, and makes and checks
 * PBKDF2-HMAC-SHA256 password hashes with OpenSSL. Loading validates each user entry and throws on
 * the first bad one. Boards, panels and indicators are copied as found, with absent attributes
 * read as empty text or false. Hashes are kept as 64 lowercase hex digits and compared in constant
 * time, and a process-wide counter records each check. UnknownUser gives an entry that costs as
 * much to check as the costliest real one but matches no password.
 */
#include "outside/dashboard/TableroData.h"

#include "runtime/core/Seams.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace kv::tablero {

namespace {

// Upper bound on a user's iteration count: an entry above it fails the whole load, which also
// bounds how long one CheckPassword can take.
constexpr std::uint32_t kMaxIterations = 10'000'000;
constexpr std::uint32_t kDefaultIterations = 200'000;   // what --hash-user makes

// Only ever read as a total, so relaxed ordering is enough; it orders no other memory.
std::atomic<std::uint64_t> derivations{0};

// Writes each byte as two lowercase digits, high nibble first, so 0xA7 becomes "a7" and a 32-byte
// key becomes the 64 digits LoadTableroData requires of a stored hash.
std::string toHex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The salt's hex text itself, not the bytes it spells, is fed to PBKDF2, so a salt must be kept
// exactly as written. An OpenSSL failure throws rather than returning a partial key.
std::string derive(std::string_view password, std::string_view saltHex, std::uint32_t iterations)
{
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(saltHex.data()), static_cast<int>(saltHex.size()),
                          static_cast<int>(iterations), EVP_sha256(), sizeof key, key) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return toHex(key, sizeof key);
}

// An absent attribute reads as false here and as an empty string in text, so optional attributes
// need no checks.
bool flag(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_bool(false); }
std::string text(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_string(""); }

// For a missing element pugixml hands back an empty node, and the Valor comes out with every text
// empty and funciono false.
Valor readValor(const pugi::xml_node& node)
{
    Valor v;
    v.valor = text(node, "valor");
    v.tipo = text(node, "tipo");
    v.formato = text(node, "formato");
    v.variacion = text(node, "variacion");
    v.inicio = text(node, "inicio");
    v.fin = text(node, "fin");
    v.minimo = text(node, "minimo");
    v.medio = text(node, "medio");
    v.maximo = text(node, "maximo");
    v.funciono = flag(node, "funciono");
    return v;
}

Indicador readIndicador(const pugi::xml_node& node)
{
    Indicador i;
    i.codigo = text(node, "codigo");
    i.nombre = text(node, "nombre");
    i.descripcion = text(node, "descripcion");
    i.identificador = text(node, "identificador");
    i.esPositivo = flag(node, "es-positivo");
    i.usaMin = flag(node, "usa-minimo");
    i.usaMax = flag(node, "usa-maximo");
    i.usaMed = flag(node, "usa-medio");
    i.historicos = flag(node, "historicos");
    i.actual = readValor(node.child("valor"));
    i.anterior = readValor(node.child("anterior"));
    // historico elements are kept in file order, so the file must list them oldest first for the
    // newest to sit at the end.
    for (pugi::xml_node h : node.children("historico")) i.historia.push_back(readValor(h));
    return i;
}

} // namespace

TableroData LoadTableroData(const std::filesystem::path& file)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw std::runtime_error("no se puede leer " + file.string() + ": " + parsed.description());
    const pugi::xml_node root = document.child("tablero-de-control");
    if (!root) throw std::runtime_error(file.string() + " no es un archivo de datos de tableros");

    TableroData data;
    data.llave = text(root, "llave");
    for (pugi::xml_node u : root.children("usuario")) {
        // A missing iteraciones attribute reads as 0 and is therefore refused below.
        Usuario usuario{text(u, "nombre"), text(u, "sal"), text(u, "hash"), u.attribute("iteraciones").as_uint(0)};
        // One bad entry fails the whole load: the name and salt must be non-empty, the hash
        // exactly 64 characters, and iterations from 1 to kMaxIterations.
        if (usuario.nombre.empty() || usuario.salt.empty() || usuario.hash.size() != 64 || usuario.iterations == 0 ||
            usuario.iterations > kMaxIterations)
            throw std::runtime_error("usuario no válido en " + file.string() + ": " + usuario.nombre);
        data.usuarios.push_back(std::move(usuario));
    }
    for (pugi::xml_node t : root.children("tablero")) {
        Tablero tablero{text(t, "nombre"), flag(t, "activo"), {}};
        for (pugi::xml_node p : t.children("panel")) {
            Panel panel{text(p, "nombre"), text(p, "empresa"), text(p, "usuario"), flag(p, "activo"), {}};
            for (pugi::xml_node i : p.children("indicador")) panel.indicadores.push_back(readIndicador(i));
            tablero.paneles.push_back(std::move(panel));
        }
        data.tableros.push_back(std::move(tablero));
    }
    return data;
}

Usuario MakeUsuario(std::string nombre, std::string_view password, std::uint32_t iterations)
{
    unsigned char salt[16];
    randomSource().fill(salt, sizeof salt);
    // The iteration count is stored as given; only LoadTableroData applies the range.
    Usuario usuario{std::move(nombre), toHex(salt, sizeof salt), {}, iterations};
    usuario.hash = derive(password, usuario.salt, iterations);
    return usuario;
}

bool CheckPassword(const Usuario& usuario, std::string_view password)
{
    // Counted before deriving, so a call whose derivation throws still counts.
    derivations.fetch_add(1, std::memory_order_relaxed);
    const std::string hash = derive(password, usuario.salt, usuario.iterations);
    // Sizes are compared first because CRYPTO_memcmp needs equal lengths. The match is
    // case-sensitive, and derive yields lowercase digits only.
    return hash.size() == usuario.hash.size() && CRYPTO_memcmp(hash.data(), usuario.hash.data(), hash.size()) == 0;
}

Usuario UnknownUser(const std::vector<Usuario>& usuarios)
{
    // With users the count starts at 0 and ends as the largest of theirs, so 100000 and 300000
    // give 300000; with none it is kDefaultIterations.
    std::uint32_t iterations = usuarios.empty() ? kDefaultIterations : 0;
    for (const Usuario& u : usuarios) iterations = std::max(iterations, u.iterations);
    // A derivation is written in hexadecimal digits: a hash of other letters is matched by none.
    return Usuario{{}, std::string(32, '0'), std::string(64, 'x'), iterations};
}

std::uint64_t PasswordDerivations()
{
    return derivations.load(std::memory_order_relaxed);
}

} // namespace kv::tablero
