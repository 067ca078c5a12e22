#pragma once
// The platform's server database connection. Every time it connects it runs the session settings
// "Set DateFormat dmy" and "Set LOCK_TIMEOUT 30000" (adapted by the dialect pass to the database in
// use). Told to take the session's default connection (DefaultStrConnection, the default), it asks
// its BatchApplier, the session-manager record, for the company's connection string first.
//
// The connection string may hold a password: it is never written into an error or a log.

#include "platform/ado/ConnectionStringSource.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/variant/Variant.h"

#include <string>

namespace kv::ado {

class TDBConnectionBR {
public:
    // `name` is the component's name, the parameter of its errors. The dialect pass is installed on
    // the connection.
    explicit TDBConnectionBR(std::string name = "DBConnection", DatabaseType type = DatabaseType::SQLITE);

    const std::string& Name() const noexcept { return name_; }
    kv::Connection& Connection() noexcept { return connection_; }

    bool DefaultStrConnection() const noexcept { return defaultStrConnection_; }
    void setDefaultStrConnection(bool value) noexcept { defaultStrConnection_ = value; }
    bool IsShape() const noexcept { return isShape_; }
    void setIsShape(bool value) noexcept { isShape_ = value; }
    ConnectionStringSource* BatchApplier() const noexcept { return batchApplier_; }
    void setBatchApplier(ConnectionStringSource* applier) noexcept { batchApplier_ = applier; }

    // Connects (checks, connection string, open, session settings) or disconnects.
    void SetConnected(bool value);
    bool Connected() const noexcept { return connection_.State() == adStateOpen; }

    // ETalvo 1135 ("BatchApplier", "Apply") without a BatchApplier.
    void CheckBatchApplier() const;
    // ETalvo 1136 ("Connection", "CheckConnectionString") when the string is blank.
    void CheckConnectionString() const;

private:
    std::string name_;
    kv::Connection connection_;
    bool defaultStrConnection_ = true;
    bool isShape_ = false;
    ConnectionStringSource* batchApplier_ = nullptr;
};

} // namespace kv::ado
