/*
 * Copies the arguments, masking by place counted from 1 those the caller names and a sixth
 * argument written in parentheses. A sixth argument "(abc)" shows as "(••••••)"; a named place
 * shows the bare mask.
 */
#include "outside/module/ShownArguments.h"

#include <algorithm>

namespace kv::module {

namespace {

constexpr std::size_t CommandLinePasswordPlace = 6;

bool WrittenInParentheses(const std::string& text)
{
    // "()" counts; "(a)b)" does not, because its first ")" is not last.
    return text.size() >= 2 && text.front() == '(' && text.find(')') == text.size() - 1;
}

} // namespace

std::vector<std::string> ShownArguments(const std::vector<std::string>& arguments,
                                        const std::vector<std::size_t>& passwordPlaces)
{
    std::vector<std::string> shown = arguments;
    for (std::size_t place = 1; place <= shown.size(); ++place) {
        std::string& argument = shown[place - 1];
        if (std::find(passwordPlaces.begin(), passwordPlaces.end(), place) != passwordPlaces.end())
            argument = MaskedPassword;
        else if (place == CommandLinePasswordPlace && WrittenInParentheses(argument))
            argument = std::string("(") + MaskedPassword + ")";
    }
    return shown;
}

} // namespace kv::module
