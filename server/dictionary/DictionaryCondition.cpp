/*
 * Turns a dictionary condition into an SQL fragment and its parameters. Each term's column is
 * matched against the reader's allowed list, ignoring surrounding blanks and ASCII case, and
 * written in the list's own spelling. A null value becomes an "is null" test with nothing bound;
 * any other value is bound to "?", and the parameters are appended in term order.
 */
#include "server/dictionary/DictionaryCondition.h"

#include "runtime/text/Text.h"

namespace kv::dictionary {

namespace {

std::string_view allowedSpelling(std::string_view column, std::span<const std::string_view> allowed)
{
    const std::string wanted = text::asciiUpper(text::trim(column));
    for (std::string_view name : allowed)
        if (text::asciiUpper(name) == wanted) return name;
    throw EDictionaryCondition("La columna \"" + std::string(column) + "\" no puede usarse como condición.");
}

} // namespace

std::string DictionaryCondition::Sql(std::span<const std::string_view> allowed, std::vector<Variant>& parameters) const
{
    std::string sql;
    // Every column is checked before any value is bound, so a refused condition binds nothing.
    std::vector<std::string_view> columns;
    for (const ConditionTerm& term : terms_) columns.push_back(allowedSpelling(term.column, allowed));
    for (std::size_t i = 0; i < terms_.size(); ++i) {
        if (i > 0) sql += " and ";
        // For terms {A = 1, B = null} this gives "(A = ?) and (B is null)" with one parameter,
        // because "= ?" bound to null would match no row.
        sql += "(" + std::string(columns[i]) + (terms_[i].value.isNull() ? " is null)" : " = ?)");
        if (!terms_[i].value.isNull()) parameters.push_back(terms_[i].value);
    }
    return sql;
}

} // namespace kv::dictionary
