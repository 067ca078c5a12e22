/*
 * Translates an ADO-style connection string into a DriverSetup for Qt SQL. SQLite reads a file
 * path from the server keys and may open read-only. PostgreSQL fills in host, port, catalog and
 * credentials. SQL Server gets a DSN-less FreeTDS ODBC string in databaseName. ODBC passes the raw
 * string through, or its Extended Properties when the string parses as ADO. A string that names no
 * database or gives a bad port raises adErrInvalidArgument through missing.
 */
#include "runtime/data/connection/DriverSetup.h"

#include "runtime/data/RecordsetErrors.h"
#include "runtime/text/Text.h"

#include <algorithm>
#include <charconv>

namespace kv::connection_detail {

namespace {

// Alias lists handed to ConnectionString lookups for the same setting.
const std::initializer_list<std::string_view> kServer{"Data Source", "Server", "Address", "Addr", "Network Address"};
const std::initializer_list<std::string_view> kCatalog{"Initial Catalog", "Database"};
const std::initializer_list<std::string_view> kUser{"User ID", "UID", "User"};
const std::initializer_list<std::string_view> kPassword{"Password", "PWD"};

std::optional<int> wholeNumber(std::string_view text)
{
    int n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Accepts only digits that fill the whole text and give a non-negative result: ' 5', '5s',
    // '-1' and a value too large for int all give nothing.
    if (ec != std::errc() || ptr != text.data() + text.size() || n < 0)
        return std::nullopt;
    return n;
}

bool isLocalName(std::string_view server)
{
    // An empty server counts as local, so a string with no server key connects to this machine.
    return server.empty() || server == "." || text::asciiEqualsIgnoreCase(server, "(local)") ||
           text::asciiEqualsIgnoreCase(server, "localhost");
}

// ADO's Mode: "Read", "Write", "ReadWrite" and the share modes, joined by "|", or their number
// (adModeRead is 1, adModeWrite 2). Only a mode that reads without writing counts.
bool readOnlyMode(const ConnectionString& settings)
{
    const auto mode = settings.value("Mode");
    if (!mode)
        return false;
    // A number is masked to its low two bits: 1 and 17 read as read-only, while 3 does not.
    if (auto n = wholeNumber(text::trim(*mode)))
        return (*n & 3) == 1;
    bool read = false;
    bool write = false;
    std::string_view rest = *mode;
    // Named parts are split on '|' and trimmed. 'Read | ShareDenyWrite' is read-only, but any
    // Write or ReadWrite part cancels it.
    while (!rest.empty()) {
        const auto bar = rest.find('|');
        const std::string part = text::trim(rest.substr(0, bar));
        read = read || text::asciiEqualsIgnoreCase(part, "Read");
        write = write || text::asciiEqualsIgnoreCase(part, "Write") || text::asciiEqualsIgnoreCase(part, "ReadWrite");
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    return read && !write;
}

[[noreturn]] void missing(std::string_view what)
{
    // Always throws, so callers need no return after it.
    recordset_errors::raise(adErrInvalidArgument, std::string("The connection string names no ") + std::string(what) + ".",
                            "ADODB.Connection");
}

} // namespace

std::string odbcBraced(std::string_view value)
{
    std::string out = "{";
    for (char c : value) {
        out += c;
        // Doubling '}' keeps it inside the braces: a}b becomes {a}}b}.
        if (c == '}')
            out += '}';
    }
    out += '}';
    return out;
}

std::optional<int> connectTimeoutOf(const ConnectionString& settings)
{
    // A present but non-numeric or negative value yields nullopt, the same as an absent key.
    if (auto v = settings.value({"Connect Timeout", "Connection Timeout"}))
        return wholeNumber(*v);
    return std::nullopt;
}

std::string freeTdsConnectionString(const ConnectionString& settings)
{
    // "host", "host,port" or "host\instance"; the local names mean this machine.
    std::string server = text::trim(settings.valueOr(kServer, ""));
    std::string port;
    // A comma splits off a port: 'db1, 1433' gives server db1 and port 1433, both trimmed.
    if (auto comma = server.find(','); comma != std::string::npos) {
        port = text::trim(std::string_view(server).substr(comma + 1));
        server = text::trim(std::string_view(server).substr(0, comma));
    }
    std::string instance;
    if (auto slash = server.find('\\'); slash != std::string::npos) {
        instance = server.substr(slash);
        server.erase(slash);
    }
    if (isLocalName(server))
        server = "127.0.0.1";
    // An explicit Port key replaces a port taken from after the comma.
    if (auto p = settings.value("Port"))
        port = *p;

    std::string out = "Driver={FreeTDS};Server=" + odbcBraced(server + instance) + ";";
    if (!port.empty())
        out += "Port=" + odbcBraced(port) + ";";
    if (auto catalog = settings.value(kCatalog); catalog && !catalog->empty())
        out += "Database=" + odbcBraced(*catalog) + ";";
    const auto integrated = settings.value({"Integrated Security", "Trusted_Connection"});
    // A trusted connection replaces UID and PWD. Any other value, including false, falls back to
    // the user and password keys.
    if (integrated && (text::asciiEqualsIgnoreCase(*integrated, "SSPI") || text::asciiEqualsIgnoreCase(*integrated, "true") ||
                       text::asciiEqualsIgnoreCase(*integrated, "yes"))) {
        out += "Trusted_Connection=Yes;";
    } else {
        if (auto user = settings.value(kUser); user && !user->empty())
            out += "UID=" + odbcBraced(*user) + ";";
        if (auto password = settings.value(kPassword); password && !password->empty())
            out += "PWD=" + odbcBraced(*password) + ";";
    }
    if (auto app = settings.value("Application Name"))
        out += "APP=" + odbcBraced(*app) + ";";
    if (auto wsid = settings.value("Workstation ID"))
        out += "WSID=" + odbcBraced(*wsid) + ";";
    // The TDS version and client charset are fixed, whatever the string says.
    out += "TDS_Version=7.4;ClientCharset=UTF-8;";
    return out;
}

DriverSetup makeDriverSetup(DatabaseType type, std::string_view connectionString, int connectTimeoutSeconds)
{
    DriverSetup setup;
    if (type == DatabaseType::ODBC) {
        // ODBC's own syntax ({braced} values) need not read as an ADO string.
        std::optional<std::string> extended;
        // A raw ODBC string may not parse as ADO. The parse error is swallowed and the whole
        // string is used as written.
        try {
            extended = ConnectionString::parse(connectionString).value("Extended Properties");
        } catch (const EOleException&) {
        }
        setup.driver = "QODBC";
        setup.databaseName = extended ? *extended : std::string(connectionString);
        // A blank string raises here; otherwise the untrimmed string is what is kept.
        if (text::trim(setup.databaseName).empty())
            missing("ODBC connection");
        if (connectTimeoutSeconds > 0)
            setup.options = "SQL_ATTR_LOGIN_TIMEOUT=" + std::to_string(connectTimeoutSeconds);
        return setup;
    }
    const ConnectionString settings = ConnectionString::parse(connectionString);
    switch (type) {
    case DatabaseType::SQLITE: {
        setup.driver = "QSQLITE";
        // The SQLite file path comes from the server aliases, such as Data Source.
        setup.databaseName = text::trim(settings.valueOr(kServer, ""));
        if (setup.databaseName.empty())
            missing("database file (Data Source)");
        setup.readOnly = readOnlyMode(settings);
        if (setup.readOnly)
            setup.options = "QSQLITE_OPEN_READONLY";
        break;
    }
    case DatabaseType::PGSQL: {
        setup.driver = "QPSQL";
        setup.host = text::trim(settings.valueOr(kServer, ""));
        if (isLocalName(setup.host))
            setup.host = "localhost";
        if (auto port = settings.value("Port")) {
            auto n = wholeNumber(text::trim(*port));
            // Port 0, a port above 65535, or one that is not a whole number raises instead of
            // being ignored.
            if (!n || *n == 0 || *n > 65535)
                missing("valid port");
            setup.port = *n;
        }
        setup.databaseName = settings.valueOr(kCatalog, "");
        setup.user = settings.valueOr(kUser, "");
        setup.password = settings.valueOr(kPassword, "");
        if (connectTimeoutSeconds > 0)
            setup.options = "connect_timeout=" + std::to_string(std::max(connectTimeoutSeconds, 2));
        break;
    }
    case DatabaseType::MSSQL:
    case DatabaseType::ODBC: {
        setup.driver = "QODBC";
        // The whole FreeTDS string goes into databaseName, which QODBC takes as its connection
        // string.
        setup.databaseName = freeTdsConnectionString(settings);
        if (connectTimeoutSeconds > 0)
            setup.options = "SQL_ATTR_LOGIN_TIMEOUT=" + std::to_string(connectTimeoutSeconds);
        break;
    }
    }
    return setup;
}

} // namespace kv::connection_detail
