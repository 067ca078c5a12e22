#pragma once
// Pieces of ADO-style connection strings ("Key=value;Key=value;") shared by the builders and by
// whatever logs a connection string.

#include <string>
#include <string_view>

namespace kv {

// A value as the OLE DB connection-string rules want it, so that it stays one value: a value with
// ";", a quote, or blanks at either end goes inside double quotes, or inside single quotes when it
// holds a double quote; the enclosing quote is doubled inside. Any other value is returned as it is.
std::string QuoteConnectionValue(std::string_view value);

// The connection string with the value of every "Password" / "Pwd" key (any case) replaced by
// "***", for logs and error texts. Quoted values are recognised, so a password holding ";" is
// masked whole.
std::string MaskConnectionString(std::string_view connectionString);

} // namespace kv
