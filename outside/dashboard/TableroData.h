#pragma once
// What kvtablerod serves, read from its data file (XML, see README.md): the users who may log on
// (each with a PBKDF2-HMAC-SHA256 hash of the password and its salt), and the boards with their
// panels, the panels' indicators and each indicator's current, previous and past values.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv::tablero {

class StoredCiphers;

struct Valor {
    std::string valor, tipo, formato, variacion, inicio, fin, minimo, medio, maximo;
    bool funciono = false;
};

struct Indicador {
    std::string codigo, nombre, descripcion, identificador;
    bool esPositivo = false, usaMin = false, usaMax = false, usaMed = false, historicos = false;
    Valor actual, anterior;
    std::vector<Valor> historia;   // oldest first
};

struct Panel {
    std::string nombre, empresa, usuario;   // an empty usuario: every user sees the panel
    bool activo = false;
    std::vector<Indicador> indicadores;
};

struct Tablero {
    std::string nombre;
    bool activo = false;
    std::vector<Panel> paneles;
};

struct Usuario {
    std::string nombre;
    std::string salt;          // hexadecimal
    std::string hash;          // hexadecimal PBKDF2-HMAC-SHA256 of the password, 32 bytes
    std::uint32_t iterations = 0;
};

struct TableroData {
    std::string llave;   // the installation identifier LoginApertura must bring; empty: any
    std::vector<Usuario> usuarios;
    std::vector<Tablero> tableros;
    // The installation's stored cipher texts (StoredCiphers.h), not the data file's: a password
    // whose inner layer carries one of their blocks is a copy of stored bytes and is refused. None:
    // nothing is refused so.
    std::shared_ptr<StoredCiphers> storedCiphers;
};

// Throws std::runtime_error with the reason for a file that cannot be read or is not a data file.
TableroData LoadTableroData(const std::filesystem::path& file);

// A user entry for the password: a fresh 16-byte salt from the CSPRNG and the given iterations.
Usuario MakeUsuario(std::string nombre, std::string_view password, std::uint32_t iterations);
// True when the password matches the user's hash (compared in constant time).
bool CheckPassword(const Usuario& usuario, std::string_view password);
// A user no name matches whose check costs as much as the costliest of `usuarios`: checked in
// place of a name that is no user's, so the time taken does not tell the names apart. No password
// matches it.
Usuario UnknownUser(const std::vector<Usuario>& usuarios);
// The key derivations CheckPassword has made in this process (tests see the work an unknown name
// costs).
std::uint64_t PasswordDerivations();

} // namespace kv::tablero
