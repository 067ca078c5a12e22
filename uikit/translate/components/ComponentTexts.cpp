/*
 * Reads component texts by id from the shared resource strings and fills their placeholders:
 * Format for %s and %d style markers, and fillPositional for %1 to %9.
 */
#include "uikit/translate/components/ComponentTexts.h"

#include "runtime/delphi/Delphi.h"
#include "uikit/translate/components/ResourceStrings.h"

namespace kv {

std::string componentText(std::string_view id)
{
    return ResourceStrings::components().read(id);
}

std::string formatComponentText(std::string_view id, const std::vector<FormatArg>& args)
{
    return Format(componentText(id), args);
}

std::string fillPositional(std::string_view text, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            // '%1' maps to index 0, so "%2 of %1" with {"a","b"} gives "b of a". A marker past the
            // end falls through and is copied literally.
            std::size_t position = std::size_t(text[i + 1] - '1');
            if (position < args.size()) {
                out += args[position];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace kv
