// kovex-demo-dictionary: writes the administration dictionary of the demo installation DEMO01/001,
// or of a generated large installation, into an SQLite file (atomically) or a PostgreSQL database.

#include "demo/dictionary/CompanyDatabases.h"
#include "demo/dictionary/DictionaryBuilder.h"
#include "demo/dictionary/DictionaryFile.h"
#include "demo/dictionary/LargeInstallation.h"
#include "demo/dictionary/NetworkUser.h"

#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Connection.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Printed after the specific problem whenever parsing fails.
constexpr std::string_view kUsage =
    "Uso:\n"
    "  kovex-demo-dictionary [--key CLAVE.pem] [--seed FUENTE] [--root RAIZ] [--network-user CUENTA]\n"
    "                        ARCHIVO.sqlite\n"
    "      el diccionario de la instalación de demostración DEMO01/001 y las bases de datos de sus\n"
    "      empresas (SQLite, bajo RAIZ/Empresas; sin --root no se crean); --network-user agrega un\n"
    "      usuario de red de CENTRAL (la cuenta del sistema, sin clave) con el rol Contador en\n"
    "      Distribuidora Pacífico S.A.\n"
    "  kovex-demo-dictionary [--users N] [--companies N] [--menu-options N] [--domains N]\n"
    "                        [--modules N] [--random-seed N] [--key CLAVE.pem]\n"
    "                        (ARCHIVO.sqlite | --pgsql CADENA_DE_CONEXION)\n"
    "      una instalación generada (por omisión 5000 usuarios, 2000 empresas, 40000 opciones)\n"
    "--key: la clave pública del diccionario de la instalación (PEM), con la que se cifran las\n"
    "contraseñas; por omisión la de demostración (demo/sysinfo/keys/dictionary-public.pem).\n"
    "--pgsql: una base PostgreSQL vacía, p. ej. \"Data Source=/tmp;Port=5432;Initial Catalog=dicc;User ID=kovex\".\n";

// Holds the parsed command line. Any sizing option sets `large`, which selects the generated
// installation instead of the seed.
struct Options {
    // The default comes from a build-time macro.
    std::string key = KV_DEMO_DICTIONARY_KEY;
    // Optional fields let parse tell an absent option from a given one. The later consistency
    // checks depend on that difference.
    std::optional<std::string> seedFile, target, pgsql, root, networkUser;
    bool large = false;
    // Fields not set on the command line keep their defaults. ResolveSize later fills in zero
    // domains or modules.
    kv::demo::LargeInstallationSize size;
};

int usage(const std::string& problem)
{
    std::cerr << "kovex-demo-dictionary: " << problem << "\n\n" << kUsage;
    // Exit code 2 marks a bad command line. Failures raised while running exit with 1 instead.
    return 2;
}

bool number(std::string_view text, int& out)
{
    // The whole text must be consumed. "12a", "" and " 12" all fail, and a value too large for int
    // gives a non-zero errc.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Empty when the command line is sound; otherwise what is wrong with it.
std::string parse(int argc, char** argv, Options& o)
{
    // The first argument not starting with "--" is the target. A second one is an error.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--")) {
            if (o.target)
                return "sobra el argumento " + std::string(arg);
            o.target = std::string(arg);
            continue;
        }
        // Every "--" option takes the next argument as its value, even if that argument starts
        // with "--". So "--root --seed" sets the root to "--seed".
        if (i + 1 >= argc)
            return "falta el valor de " + std::string(arg);
        const std::string_view value = argv[++i];
        int n = 0;
        // Zero is accepted here. ResolveSize later rejects zero users or companies and replaces
        // zero domains or modules with defaults. Any sizing option, even "--users 0", switches to
        // the generated installation.
        const auto count = [&](int& field) {
            if (!number(value, n) || n < 0)
                return false;
            field = n;
            o.large = true;
            return true;
        };
        // --key does not set `large`, so it applies to both kinds of installation.
        if (arg == "--key") o.key = value;
        else if (arg == "--seed") o.seedFile = std::string(value);
        else if (arg == "--pgsql") o.pgsql = std::string(value);
        else if (arg == "--root") o.root = std::string(value);
        else if (arg == "--network-user") o.networkUser = std::string(value);
        else if (arg == "--users") { if (!count(o.size.users)) return "--users espera un número"; }
        else if (arg == "--companies") { if (!count(o.size.companies)) return "--companies espera un número"; }
        else if (arg == "--menu-options") { if (!count(o.size.menuOptions)) return "--menu-options espera un número"; }
        else if (arg == "--domains") { if (!count(o.size.domains)) return "--domains espera un número"; }
        else if (arg == "--modules") { if (!count(o.size.modules)) return "--modules espera un número"; }
        else if (arg == "--random-seed") {
            // Parsed as int and checked non-negative before widening to uint32, so the largest
            // accepted seed is INT_MAX.
            int seed = 0;
            if (!number(value, seed) || seed < 0)
                return "--random-seed espera un número";
            o.size.seed = static_cast<std::uint32_t>(seed);
            o.large = true;
        } else
            return "opción desconocida " + std::string(arg);
    }
    // These checks run after every argument is read, so the order of options on the command line
    // does not matter.
    if (o.pgsql && o.target)
        return "indique un archivo o --pgsql, no ambos";
    if (!o.pgsql && !o.target)
        return "falta el archivo del diccionario";
    if (o.pgsql && !o.large)
        return "--pgsql sirve para una instalación generada (indique su tamaño)";
    if (o.seedFile && o.large)
        return "--seed no se combina con una instalación generada";
    if (o.networkUser && o.large)
        return "--network-user no se combina con una instalación generada";
    // An empty --root is refused. Otherwise every company path would resolve against the working
    // directory.
    if (o.root && (o.large || o.root->empty()))
        return o.large ? "--root no se combina con una instalación generada" : "--root espera una carpeta";
    return {};
}

// Binary mode keeps the seed's bytes unchanged.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw kv::Exception("No se pudo leer la fuente " + path + ".");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kv::demo;
    Options o;
    // Parsing happens outside the try block, so command-line problems always exit with the usage
    // text and code 2.
    if (const std::string problem = parse(argc, argv, o); !problem.empty())
        return usage(problem);
    try {
        const PasswordCipher cipher = CipherWithKey(o.key);
        // The elapsed time is reported only for the generated installation.
        const auto started = std::chrono::steady_clock::now();
        if (!o.large) {
            // Without --seed, the seed text built into the program is used.
            auto tables = ParseSeed(o.seedFile ? readFile(*o.seedFile) : std::string(DemoSeedSource()));
            // Roots and the network user are applied to `tables` before the dictionary is written.
            // The dictionary and the company databases then see the same resolved rows.
            if (o.root)
                ResolveInstallationRoot(tables, *o.root);
            if (o.networkUser)
                AddNetworkUser(tables, *o.networkUser);
            WriteDictionaryFile(*o.target, [&](kv::Connection& c) { BuildDictionary(c, tables, cipher); });
            std::cout << "Diccionario de DEMO01/001 escrito en " << *o.target << '\n';
            // Without a root, every NombreBD still holds the placeholder, and
            // CreateCompanyDatabases would throw. So company databases are skipped.
            if (!o.root) {
                std::cout << "Sin --root las empresas no tienen raíz de instalación: sus bases no se crean\n";
                return 0;
            }
            // Runs only after the dictionary file is in place. A failure here exits with 1 but
            // leaves the dictionary written.
            for (const auto& file : CreateCompanyDatabases(tables))
                std::cout << "Base de datos de empresa lista en " << file.string() << '\n';
            return 0;
        }
        // Resolved here so the report shows the effective sizes. LoadLargeInstallation resolves
        // them again, which changes nothing for values already resolved.
        const LargeInstallationSize size = ResolveSize(o.size);
        LargeInstallationCounts counts;
        // The generator runs inside BuildDictionaryWith, so schema and rows share one transaction.
        // The counts it returns are captured for the report.
        const auto load = [&](kv::Connection& c) {
            BuildDictionaryWith(c, [&](kv::Connection& t) { counts = LoadLargeInstallation(t, size, cipher); });
        };
        if (o.pgsql) {
            kv::Connection connection(kv::DatabaseType::PGSQL, *o.pgsql);
            connection.setCommandTimeout(0);
            connection.Open();
            load(connection);
        } else {
            // The SQLite target goes through WriteDictionaryFile, so it is replaced only when the
            // load succeeds.
            WriteDictionaryFile(*o.target, load);
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "Instalación generada en " << (o.pgsql ? "PostgreSQL" : *o.target) << " en " << seconds << " s: "
                  << size.users << " usuarios (" << counts.generalAdministrators << " administradores generales), "
                  << size.companies << " empresas, " << counts.domains << " dominios, " << counts.roles << " roles, "
                  << counts.permissions << " permisos, " << size.menuOptions << " opciones de menú en "
                  << counts.modules << " módulos\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kovex-demo-dictionary: " << e.what() << '\n';
        return 1;
    }
}
