/*
 * Formats the framework's message templates and raises them as EDatabaseError, prefixed by the
 * dataset's name when it has one.
 */
#include "runtime/dataset/DataSetErrors.h"

#include "runtime/dataset/DataSet.h"

namespace kv {

std::string fillText(std::string_view text, std::initializer_list<std::string_view> args)
{
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "%s" with no argument left, or a lone trailing '%', is copied as is; e.g. "a %s %s"
        // with only "x" gives "a x %s".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void DatabaseError(std::string_view message, const TDataSet* dataSet)
{
    if (dataSet && !dataSet->Name().empty()) throw EDatabaseError(dataSet->Name() + ": " + std::string(message));
    throw EDatabaseError(std::string(message));
}

void DatabaseErrorFmt(std::string_view text, std::initializer_list<std::string_view> args, const TDataSet* dataSet)
{
    DatabaseError(fillText(text, args), dataSet);
}

} // namespace kv
