#pragma once
// Values between our Variants and Qt's QVariants: parameters on the way in, column values on the
// way out. Private to this folder.

#include "runtime/data/Field.h"
#include "runtime/data/connection/DatabaseType.h"
#include "runtime/variant/Variant.h"

#include <QVariant>

#include <optional>
#include <string_view>

namespace kv::connection_detail {

// A parameter as the driver of `type` binds it. Dates travel as ISO text to SQLite and PostgreSQL
// (the column type converts them there) and as a timestamp to ODBC. Arrays other than bytes and
// objects raise 3001.
QVariant toBindValue(const Variant& value, DatabaseType type);

// "YYYY-MM-DD HH:MM:SS" plus ".fff" when there are milliseconds: sorts as text in time order.
std::string isoDateTimeText(TDateTime value);
// Reads "YYYY-MM-DD", "HH:MM[:SS[.f...]]" or both joined by " " or "T" (a trailing zone offset is
// ignored). Nothing for anything else.
std::optional<TDateTime> parseIsoDateTime(std::string_view text);

// A column value as a Variant of the field's type; a null QVariant is Null. EProviderException
// DB_E_CANTCONVERTVALUE (with the column's name) when the value cannot be read as that type.
Variant fromColumnValue(const QVariant& value, const FieldDef& field, DatabaseType type);

} // namespace kv::connection_detail
