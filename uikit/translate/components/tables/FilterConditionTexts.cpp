// The texts of the filter operators and date conditions: resource string, its own English text and the text the Spanish
// translation sets, in the order they are set. Data only; generated once from the wording tables.
#include "uikit/translate/components/ComponentTextTables.h"

namespace kv {

namespace {
// Each row holds a resource string id, its English own text and the Spanish text, in that order,
// and the row order is part of the data: the table tests look this table up as
// TcxFilterConstsTranslate and pin row 0 ("equals"), row 35 ("or") and row 49 ("(NonBlanks)"), and
// they expect 50 rows with no Spanish text equal to its English one. A new row needs an id that is
// unique over all tables and starts with "filterConditions.", because the tests take the prefix
// from the first id up to its first dot.
constexpr ComponentText kFilterConditionTexts[] = {
    {"filterConditions.equals", "equals", "es igual a"},
    {"filterConditions.doesNotEqual", "does not equal", "es distinto a"},
    {"filterConditions.isLessThan", "is less than", "es menor que"},
    {"filterConditions.isLessThanOrEqualTo", "is less than or equal to", "es menor o igual a"},
    {"filterConditions.isGreaterThan", "is greater than", "es mayor a"},
    {"filterConditions.isGreaterThanOrEqualTo", "is greater than or equal to", "es mayor o igual a"},
    {"filterConditions.like", "like", "parecido"},
    {"filterConditions.notLike", "not like", "no parecido"},
    {"filterConditions.between", "between", "entre"},
    {"filterConditions.notBetween", "not between", "no entre"},
    {"filterConditions.in", "in", "en"},
    {"filterConditions.notIn", "not in", "no en"},
    {"filterConditions.isYesterday", "is yesterday", "es ayer"},
    {"filterConditions.isToday", "is today", "es hoy"},
    {"filterConditions.isTomorrow", "is tomorrow", "es mañana"},
    {"filterConditions.isLast7Days", "is last 7 days", "es últimos 7 días"},
    {"filterConditions.isLastWeek", "is last week", "es última semana"},
    {"filterConditions.isLast14Days", "is last 14 days", "es últimos 14 días"},
    {"filterConditions.isLastTwoWeeks", "is last two weeks", "es últimas dos semanas"},
    {"filterConditions.isLast30Days", "is last 30 days", "es últimos 30 días"},
    {"filterConditions.isLastMonth", "is last month", "es último mes"},
    {"filterConditions.isLastYear", "is last year", "es último año"},
    {"filterConditions.isPast", "is past", "es pasado"},
    {"filterConditions.isThisWeek", "is this week", "es esta semana"},
    {"filterConditions.isThisMonth", "is this month", "es este mes"},
    {"filterConditions.isThisYear", "is this year", "es este año"},
    {"filterConditions.isNext7Days", "is next 7 days", "es próximos 7 días"},
    {"filterConditions.isNextWeek", "is next week", "es próxima semana"},
    {"filterConditions.isNext14Days", "is next 14 days", "es próximos 14 días"},
    {"filterConditions.isNextTwoWeeks", "is next two weeks", "es próximas dos semanas"},
    {"filterConditions.isNext30Days", "is next 30 days", "es próximos 30 días"},
    {"filterConditions.isNextMonth", "is next month", "es próximo mes"},
    {"filterConditions.isNextYear", "is next year", "es próximo año"},
    {"filterConditions.isFuture", "is future", "es futuro"},
    {"filterConditions.and", "and", "y"},
    {"filterConditions.or", "or", "ó"},
    {"filterConditions.not", "not", "no"},
    {"filterConditions.blank", "blank", "blanco"},
    {"filterConditions.isBlank", "is blank", "es blanco"},
    {"filterConditions.isNotBlank", "is not blank", "no es blanco"},
    {"filterConditions.beginsWith", "begins with", "empieza con"},
    {"filterConditions.doesNotBeginWith", "does not begin with", "no empieza con"},
    {"filterConditions.endsWith", "ends with", "termina con"},
    {"filterConditions.doesNotEndWith", "does not end with", "no termina con"},
    {"filterConditions.contains", "contains", "contiene"},
    {"filterConditions.doesNotContain", "does not contain", "no contiene"},
    {"filterConditions.all", "(All)", "(Todos)"},
    {"filterConditions.custom", "(Custom...)", "(Personalizar...)"},
    {"filterConditions.blanks", "(Blanks)", "(Blancos)"},
    {"filterConditions.nonblanks", "(NonBlanks)", "(No Blancos)"},
};
} // namespace

// The span views the static constexpr array directly, so it stays valid for the whole program and
// copies nothing; its size comes from the array's extent, so adding or removing a row changes it
// with no other edit.
std::span<const ComponentText> filterConditionTexts() { return kFilterConditionTexts; }

} // namespace kv
