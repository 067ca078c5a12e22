/*
 * Reads display titles for datasets and fields from an installation's dictionary database. The
 * source in use is held in an atomic pointer that starts at a static InstallationDictionaryLabels.
 * ScopedDictionaryLabelSource swaps in a replacement for its lifetime and then puts the previous
 * source back. The installation source reads the connection data, refuses an unknown database type
 * or a SQLite file open to other users, opens a connection and passes it to ReadDictionaryLabel.
 * That function queries by the part of the name after the last dot.
 */
#include "platform/except/DictionaryLabels.h"

#include "platform/log/LogOnlyDetail.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/SqliteFileAccess.h"

#include <atomic>
#include <filesystem>

namespace kv {

namespace {

// Opens the installation's dictionary for each lookup: a label is read only when a failure is
// being reported, and the connection data may have changed since the last one.
class InstallationDictionaryLabels final : public DictionaryLabelSource {
public:
    std::string Label(const std::string& key, DictionaryLabelKind kind, std::string_view qualifiedName) override
    {
        sysinfo::TSPDictionary dictionary(key);
        std::string connectionString;
        dictionary.GetStrConnection(false, connectionString);
        // An unrecognised type name gives no value, and the lookup stops with an error that names
        // the type.
        const auto type = parseDatabaseType(dictionary.TypeBD());
        if (!type)
            throw Exception("Tipo de base de datos desconocido: " + dictionary.TypeBD());
        if (*type == DatabaseType::SQLITE)   // the dictionary holds passwords: owner-only, as the server reads it
            if (const auto file = SqliteFileOpenToOthers(connectionString))
                ThrowWithLogDetail(Exception("El diccionario \"" + std::filesystem::path(*file).filename().string() +
                                             "\" es accesible para otros usuarios (debe tener permisos 600)"),
                                   "Archivo: " + *file);
        // A fresh connection is made for each lookup and closed when the function returns.
        Connection connection(*type, connectionString);
        connection.Open();
        return ReadDictionaryLabel(connection, kind, qualifiedName);
    }
};

InstallationDictionaryLabels& systemSource()
{
    static InstallationDictionaryLabels source;
    return source;
}

std::atomic<DictionaryLabelSource*>& current()
{
    // The function-local static is initialised once, even under concurrent first calls, and starts
    // pointing at the installation source.
    static std::atomic<DictionaryLabelSource*> source{&systemSource()};
    return source;
}

} // namespace

std::string UnqualifiedName(std::string_view qualifiedName)
{
    // For "Ventas.Cliente" the result is "Cliente". A name with no dot is returned whole, and a
    // trailing dot gives an empty name.
    const auto dot = qualifiedName.rfind('.');
    return std::string(dot == std::string_view::npos ? qualifiedName : qualifiedName.substr(dot + 1));
}

std::string ReadDictionaryLabel(Connection& dictionary, DictionaryLabelKind kind, std::string_view qualifiedName)
{
    // The kind picks the table: Dataset titles for datasets, Campo titles for everything else.
    Command command(dictionary, kind == DictionaryLabelKind::Dataset
                                    ? "Select Titulo From Dataset Where Dataset = ?"
                                    : "Select Titulo From Campo Where Campo = ?");
    command.addParameter(Variant(UnqualifiedName(qualifiedName)));
    RecordsetRef rows = command.Execute();
    // A missing result set or one with no rows gives an empty label, not an error.
    if (!rows || rows->RecordCount() == 0)
        return {};
    const Variant title = rows->Value("Titulo");
    // A null or empty title also gives an empty string, so callers see only one kind of "no
    // label".
    return title.isNull() || title.isEmpty() ? std::string() : title.toString();
}

DictionaryLabelSource& dictionaryLabelSource() { return *current().load(); }

// exchange installs the replacement and returns the previous source in one atomic step.
ScopedDictionaryLabelSource::ScopedDictionaryLabelSource(DictionaryLabelSource& replacement)
    : previous_(current().exchange(&replacement))
{
}

// Restores the source seen at construction, so nested scopes must end in reverse order for the
// original source to come back.
ScopedDictionaryLabelSource::~ScopedDictionaryLabelSource() { current().store(previous_); }

} // namespace kv
