// kovex-dbstatus: leaves the maintenance tool's verdict in a company database, as the status check
// before a company sign-on reads it (the six status functions, fn_DataProvider holding the letter).
//
//   kovex-dbstatus (CONNECTION_STRING | --sqlite FILE) LETTER
//
// Exit status 0 when written, 1 when the database cannot be reached or written, 2 for a wrong
// command line. The connection string may hold a password: only its masked form is ever printed.

#include "platform/db/ConnectionString.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/ConnectionString.h"
#include "runtime/data/connection/Connection.h"
#include "server/dbstatus/DBStatusDialect.h"
#include "server/dbstatus/DatabaseStatusWriter.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kUsage =
    "Uso: kovex-dbstatus (CADENA_DE_CONEXION | --sqlite ARCHIVO) LETRA\n"
    "  Deja en la base de datos de la empresa el estado que lee la verificación previa al ingreso.\n"
    "  LETRA: Z sana, P no verificada, K con errores en su estructura, I con errores detectados por el\n"
    "  instalador (cualquier otro carácter visible queda como estado no reconocido).\n"
    "  El proveedor de la cadena decide la base: Provider=SQLITE, Provider=PGSQL o SQL Server.\n";

// Longer texts are no connection string a person typed; they are refused before anything is parsed.
constexpr std::size_t kMaxArgument = 4096;

struct Request {
    std::string connectionString;
    char letter = 0;
};

int usage(const std::string& problem)
{
    std::cerr << "kovex-dbstatus: " << problem << "\n\n" << kUsage;
    return 2;
}

// Empty when the command line is sound; otherwise what is wrong with it.
std::string parse(const std::vector<std::string>& args, Request& request)
{
    for (const std::string& arg : args)
        if (arg.size() > kMaxArgument)
            return "argumento demasiado largo";
    std::string letter;
    if (args.size() == 3 && args[0] == "--sqlite") {
        if (args[1].empty())
            return "falta el archivo de la base de datos";
        request.connectionString = "Provider=SQLITE;Data Source=" + kv::QuoteConnectionValue(args[1]) + ";";
        letter = args[2];
    } else if (args.size() == 2 && !args[0].starts_with("--")) {
        if (args[0].empty())
            return "la cadena de conexión está vacía";
        request.connectionString = args[0];
        letter = args[1];
    } else {
        return args.empty() ? "faltan los argumentos" : "argumentos incorrectos";
    }
    if (letter.size() != 1 || letter[0] <= ' ' || letter[0] > '~')
        return "la letra de estado debe ser un único carácter visible (Z, P, K o I)";
    request.letter = letter[0];
    return {};
}

// An SQLite database that is not there was never examined: writing a verdict would make one up.
std::optional<std::string> missingSqliteFile(kv::DatabaseType type, const std::string& connectionString)
{
    if (type != kv::DatabaseType::SQLITE)
        return std::nullopt;
    const auto file = kv::ConnectionString::parse(connectionString).value("Data Source");
    if (file && !file->empty() && std::filesystem::is_regular_file(*file))
        return std::nullopt;
    return file.value_or("");
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    if (const std::string problem = parse(std::vector<std::string>(argv + 1, argv + argc), request); !problem.empty())
        return usage(problem);
    const std::string shown = kv::MaskConnectionString(request.connectionString);
    try {
        const kv::DatabaseType type = kv::dbstatus::DatabaseTypeOfConnectionString(request.connectionString);
        if (const auto missing = missingSqliteFile(type, request.connectionString)) {
            std::cerr << "kovex-dbstatus: la base de datos \"" << *missing << "\" no existe\n";
            return 1;
        }
        kv::Connection connection(type, request.connectionString);
        connection.Open();
        kv::dbstatus::WriteDatabaseStatus(connection, request.letter);
        connection.Close();
        std::cout << "Estado \"" << request.letter << "\" escrito en " << shown << '\n';
        return 0;
    } catch (const std::exception& e) {
        // Provider messages come masked from the connection; the string is shown masked here.
        std::cerr << "kovex-dbstatus: no se pudo escribir el estado en " << shown << ": " << e.what() << '\n';
        return 1;
    }
}
