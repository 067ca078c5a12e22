#pragma once
// Command: a statement with positional parameters, run on a Connection, shaped after ADO's Command
// object. Execute answers a disconnected client-side Recordset holding the whole result: fields typed
// from the database's column information, values converted to Variants of those types (dates as
// TDateTime, decimals as Decimal or Currency, binary data as byte arrays, NULL as Null). The
// recordset outlives the command and its connection. A statement that returns no rows answers a
// closed recordset.
//
// Parameters are bound, in order, to the "?" placeholders of the text: values from outside reach
// SQL only this way, never by being written into the text.

#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Connection;

class Command {
public:
    Command() = default;
    explicit Command(Connection& connection, std::string commandText = {});

    Connection* ActiveConnection() const noexcept { return connection_; }
    void setActiveConnection(Connection* connection) noexcept { connection_ = connection; }
    const std::string& CommandText() const noexcept { return commandText_; }
    void setCommandText(std::string text) { commandText_ = std::move(text); }
    // Seconds the statement may run (default 30; 0 = no limit); past it, 0x80040E31.
    std::int32_t CommandTimeout() const noexcept { return commandTimeout_; }
    void setCommandTimeout(std::int32_t seconds);   // 3001 when negative
    // At most this many rows are read (0 = all). 3001 when negative.
    std::int32_t MaxRecords() const noexcept { return maxRecords_; }
    void setMaxRecords(std::int32_t maxRecords);

    std::vector<Variant>& Parameters() noexcept { return parameters_; }
    const std::vector<Variant>& Parameters() const noexcept { return parameters_; }
    void addParameter(Variant value) { parameters_.push_back(std::move(value)); }

    // 3709 without an open connection, 3001 for an empty text; database errors as EProviderException.
    // `recordsAffected`, when given, receives the rows a statement without results changed (-1 when
    // unknown).
    RecordsetRef Execute(std::int64_t* recordsAffected = nullptr);

private:
    Connection* connection_ = nullptr;
    std::string commandText_;
    std::int32_t commandTimeout_ = 30;
    std::int32_t maxRecords_ = 0;
    std::vector<Variant> parameters_;
};

} // namespace kv
