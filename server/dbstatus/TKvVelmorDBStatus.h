#pragma once
// The check a company database passes before a user signs on to the company: the database can be
// reached, and the maintenance tool has examined it and left the verdict "sound" ("Z") as the value
// of its status function fn_DataProvider (layout in StatusText.h). Each other verdict raises its own
// exception (DBStatusErrors.h); on SQL Server the check also switches the database option AutoClose
// off. Every check builds its own connections and frees them: nothing is shared between calls.
//
// The connection string may hold a password: it never appears in a message (the connection masks a
// password that a provider message quotes).

#include "runtime/data/connection/Connection.h"
#include "runtime/variant/Variant.h"
#include "server/dbstatus/DBStatusErrors.h"

#include <memory>
#include <string>

namespace kv {

class TKvVelmorDBStatus {
public:
    // Used only when no connection string is given: OpenConnection builds SQL Server's string from
    // them.
    std::string UserName;
    std::string ServerName;
    std::string DatabaseName;
    std::string Password;
    // The connection string to check (a company's, as the dictionary builds it).
    std::string StrConnection;

    virtual ~TKvVelmorDBStatus() = default;

    // A checker runs CheckWithConnectionString and goes; every exception reaches the caller.
    static void CheckDatabase(const std::string& connectionString);

    void CheckWithConnectionString(const std::string& connectionString);

    // Switches AutoClose off (ignoring failures), connects (EKvVelmorLoginFailed with the provider's
    // message when it cannot), asks for fn_DataProvider (EKvVelmorDBNoFunctionChecker when missing),
    // reads its status text and judges the letter. The other status functions are called as the
    // maintenance tool expects, their results and failures ignored. Conversion and database errors
    // other than these pass unchanged. The connection is left on master and closed in every case.
    void Check();

    // A new, closed connection on StrConnection with the dialect pass installed; the database type
    // is the one the string's provider names. It never makes the database: a missing SQLite file
    // fails to open (read-only), as a missing database of a server does. With no StrConnection, SQL
    // Server's string is built from the four fields above (no integrated security, no data shaping)
    // and kept.
    virtual std::unique_ptr<Connection> OpenConnection();

    // SQL Server only: when the database named by the string's "Initial Catalog" has AutoClose on,
    // switch it off. The other databases have no such option: nothing happens. Failures are ignored.
    void DisableAutoClose(const std::string& connectionString);
    // Its work on an open connection to SQL Server: asks for the option of `catalog` (nothing when
    // empty), switches it off when its "CurrentSetting" is "on" in any case, then leaves for master
    // and closes the connection. Failures are raised.
    static void SwitchAutoCloseOff(Connection& connection, const std::string& catalog);

    // The bytes of a byte array, one character per byte: a byte below 0x80 is that ASCII character,
    // a byte from 0x80 up is the character of the same code (ISO-8859-1), written in UTF-8 as two
    // bytes. An empty array gives an empty text. An array of another element type gives each
    // element as a byte; a variant that holds no array raises the variant's not-an-array error.
    static std::string ByteArrayToText(const Variant& bytes);

private:
    void Examine(Connection& connection);
};

} // namespace kv
