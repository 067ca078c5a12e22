#include "server/dictionary/TTalvo_DictionaryMtsR.h"

#include "platform/except/CatalogueResult.h"
#include "platform/except/HandleServerException.h"
#include "platform/log/LogOnlyDetail.h"
#include "platform/sql/DialectAlternatives.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/SqliteFileAccess.h"
#include "runtime/text/Text.h"
#include "server/dictionary/DictionaryStatements.h"
#include "server/dictionary/ReaderFrame.h"
#include "server/dictionary/SchemaVersion.h"

#include <charconv>
#include <filesystem>
#include <mutex>

namespace kv::dictionary {

namespace st = statements;

namespace {

// The first server version whose dictionary names business-object classes in ComponenteCOMPlus.
constexpr const char* kNewSchemaVersion = "8.91.000";

int IsolationIndex(IsolationLevelEnum level)
{
    switch (level) {
    case adXactReadUncommitted: return 0;
    case adXactReadCommitted: return 1;
    case adXactRepeatableRead: return 2;
    case adXactSerializable: return 3;
    }
    throw EInvalidArgument("Nivel de aislamiento desconocido: " + std::to_string(static_cast<int>(level)));
}

// Statements the dialect pass cannot adapt. SQL Server sets the isolation level with a statement
// the pass does not know; PostgreSQL takes it for the session. SQLite lets a reader see uncommitted
// rows only between connections that share one page cache, which these never do (each opens its
// own): there the level is a statement that does nothing, since setting read_uncommitted changes
// nothing else but makes the connection prepare again every statement it keeps. Each backend names
// its text aggregate differently.
void RegisterDialectAlternatives()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const char* const pg[4] = {"READ UNCOMMITTED", "READ COMMITTED", "REPEATABLE READ", "SERIALIZABLE"};
        for (int i = 0; i < 4; ++i)
            kv::sql::DialectAlternatives::Register(
                st::kIsolationLevel[i],
                {std::string("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL ") + pg[i], ""});
        kv::sql::DialectAlternatives::Register(st::kRolesToLoad, {st::kRolesToLoadPostgreSql, st::kRolesToLoadSqlite});
    });
}

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

} // namespace

std::string Fill(std::string_view statement, std::initializer_list<std::string> values)
{
    std::string out;
    auto value = values.begin();
    std::size_t start = 0;
    for (std::size_t at = statement.find("%s"); at != std::string_view::npos; at = statement.find("%s", start)) {
        if (value == values.end()) throw EInvalidArgument("Faltan valores para la sentencia");
        out.append(statement.substr(start, at - start)).append(*value++);
        start = at + 2;
    }
    return out.append(statement.substr(start));
}

TTalvo_DictionaryMtsR::TTalvo_DictionaryMtsR(const std::string& key) : connection_("AdoConnDiccio")
{
    RegisterDialectAlternatives();
    connection_.setDefaultStrConnection(false);
    connection_.setIsShape(false);
    command_.setActiveConnection(&connection_.Connection());
    command_.setFixAdoShape(true);
    SetKey(key);
}

TTalvo_DictionaryMtsR::~TTalvo_DictionaryMtsR()
{
    try {
        connection_.SetConnected(false);
    } catch (...) {
        // Closing never matters more than finishing the destruction.
    }
    CloseDictionary();
}

void TTalvo_DictionaryMtsR::SetKey(const std::string& key)
{
    key_ = key;
    component_ = ComponentName;
    dictionary_.reset();
    dictionary_ = std::make_unique<sysinfo::TSPDictionary>(key);
}

void TTalvo_DictionaryMtsR::CloseDictionary() { dictionary_.reset(); }

// The driver records the failure as a server method's would (its own log line, the registration
// server for the event types it records) and makes the error result.
Variant TTalvo_DictionaryMtsR::ErrorResult(const char* method, const CallerTexts& callers,
                                           std::exception_ptr error) const
{
    Variant result;
    try {
        HandleServerException(key_, callers.User, callers.Company, callers.Terminal, component_, method, error, false,
                              true, true, true, result);
    } catch (const std::exception& failure) {
        // Only the resolution of an installation the driver cannot find raises: the reader still
        // must not, and reports the failure with the fixed result.
        result = FixedFailureResult(AsPlatformException(error)->Message(), failure.what(), method, component_)->ToVResult();
    }
    return result;
}

// ---- Execution ------------------------------------------------------------------------------------

void TTalvo_DictionaryMtsR::Reconnect(bool shaped, const IsolationLevelEnum* level)
{
    std::string text;
    std::optional<DatabaseType> type;
    try {
        if (!dictionary_) throw Exception("El módulo del diccionario no tiene una instalación asignada.");
        dictionary_->GetStrConnection(shaped, text);
        type = parseDatabaseType(dictionary_->TypeBD());
        if (!type) throw EDatabaseError("Tipo de base de datos del diccionario desconocido: " + dictionary_->TypeBD());
        // The dictionary holds every account's password: a file others may read is never served from,
        // as a private key others may read is never used.
        if (*type == DatabaseType::SQLITE)
            if (const auto file = SqliteFileOpenToOthers(text))
                ThrowWithLogDetail(EDatabaseError("El diccionario \"" + std::filesystem::path(*file).filename().string() +
                                                  "\" es accesible para otros usuarios (debe tener permisos 600)"),
                                   "Archivo: " + *file);   // the caller gets the name, the log the folder
    } catch (...) {
        connection_.SetConnected(false);
        throw;
    }
    // Closing and reopening around every read costs a pooled connection's reset and the session
    // settings again; an open connection that still serves the same string as well is kept.
    Connection& connection = connection_.Connection();
    const bool keep = connection_.Connected() && connection.Type() == *type && connection.ConnectionString() == text &&
                      connection.stillUsable();
    if (!keep) {
        connection_.SetConnected(false);
        appliedLevel_.reset();
        connection.setType(*type);
        connection.setConnectionString(std::move(text));
        connection_.SetConnected(true);
    }
    if (level && appliedLevel_ != *level) {
        ApplyIsolationLevel(*level);
        appliedLevel_ = *level;
    }
}

void TTalvo_DictionaryMtsR::ApplyIsolationLevel(IsolationLevelEnum level)
{
    connection_.Connection().Execute(st::kIsolationLevel[IsolationIndex(level)]);
}

Variant TTalvo_DictionaryMtsR::Execute(const std::string& statement, std::vector<Variant> parameters)
{
    command_.setCommandText(statement);
    command_.Parameters() = std::move(parameters);
    return command_.ExecuteToRecordset();
}

Variant TTalvo_DictionaryMtsR::OpenRecordset(const std::string& statement, IsolationLevelEnum level, bool shaped,
                                             bool rewrite, std::vector<Variant> parameters)
{
    Reconnect(shaped, &level);
    command_.setFixAdoShape(rewrite);
    return Execute(statement, std::move(parameters));
}

RecordsetRef TTalvo_DictionaryMtsR::OpenQuery(const std::string& statement, IsolationLevelEnum level,
                                              std::vector<Variant> parameters)
{
    Reconnect(false, &level);
    return VarToRecordsetRef(Execute(statement, std::move(parameters)));
}

std::int32_t TTalvo_DictionaryMtsR::CountRecords(const std::string& statement, std::vector<Variant> parameters)
{
    const IsolationLevelEnum level = adXactReadUncommitted;
    Reconnect(false, &level);
    Command count(connection_.Connection(), "Select Count(*) From (" + statement + ") ConsultaparaContar");
    count.Parameters() = std::move(parameters);
    RecordsetRef rows = count.Execute();
    if (!rows || rows->State() != adStateOpen || rows->Eof())
        throw EDatabaseError("CommandText does not return a result set");
    return rows->Value(0).toInt32();
}

bool TTalvo_DictionaryMtsR::IsNewDictionarySchema()
{
    const auto server = sysinfo::TKvSysInfoGateWay::SysServerNewInstance(key_);
    return CompareVersions(server->ServerVersion(), kNewSchemaVersion) >= 0;
}

std::string TTalvo_DictionaryMtsR::ModuleListText(std::string_view modules)
{
    std::string list;
    std::size_t start = 0;
    while (start <= modules.size()) {
        std::size_t end = modules.find('\n', start);
        if (end == std::string_view::npos) end = modules.size();
        const std::string line = text::trim(modules.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        const auto number = ParseInteger(line);
        if (!number) throw EConvertError("'" + line + "' is not a valid integer value");
        if (!list.empty()) list += ", ";
        list += std::to_string(*number);
    }
    return list.empty() ? " (-1) " : " (" + list + ") ";
}

} // namespace kv::dictionary
