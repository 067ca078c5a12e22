/*
 * Converts pipe-separated description and mask filters into Qt name filters, taking the parts two
 * at a time.
 */
#include "uikit/translate/components/FileDialogFilter.h"

#include <QString>

namespace kv {

namespace {
// "*.txt;*.log" -> "*.txt *.log" (Qt separates patterns by blanks).
QString qtPatterns(const QString& mask)
{
    QStringList patterns = mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    // Drops patterns that trim down to nothing, such as the middle of "*.a; ;*.b", which
    // SkipEmptyParts alone keeps.
    patterns.removeAll(QString());
    return patterns.join(QLatin1Char(' '));
}
} // namespace

QStringList toQtNameFilters(std::string_view filter)
{
    const QStringList parts = QString::fromUtf8(filter.data(), qsizetype(filter.size())).split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs, so an odd trailing description has no mask and is ignored.
    // "Textos|*.txt;*.log" gives "Textos (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = qtPatterns(parts[i + 1]);
        if (patterns.isEmpty()) continue;
        const QString suffix = QLatin1Char('(') + patterns + QLatin1Char(')');
        // "Filtros (*.flt)|*.flt" already ends with "(*.flt)", so the second branch keeps it
        // unchanged instead of doubling the suffix.
        if (description.isEmpty())
            filters << suffix;
        else if (description.endsWith(suffix))
            filters << description;
        else
            filters << description + QLatin1Char(' ') + suffix;
    }
    return filters;
}

} // namespace kv
