/*
 * Recognises the launcher's two argument layouts and fills a ModuleCommandLine from the one that
 * fits. ParseModuleCommandLine tries the first layout before the second, so a line that fits both
 * is read as the first. Numbers in either are read by numberOf.
 */
#include "outside/module/ModuleCommandLine.h"

#include <charconv>

namespace kv::module {

namespace {

// "12" gives 12; "", " 12", "-3", "12a" and a value too large for int give nothing.
std::optional<int> numberOf(const std::string& text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<ModuleCommandLine> firstLayout(const std::vector<std::string>& args)
{
    // Five is the shortest first layout: blank, letter, number, blank, item.
    if (args.size() < 5 || args[0] != " " || (args[1] != "A" && args[1] != "N"))
        return std::nullopt;
    // The number is the first of the next three places that a blank follows.
    for (std::size_t at = 2; at <= 4 && at + 2 < args.size(); ++at) {
        const auto number = numberOf(args[at]);
        // A number above 10000 cannot be a first-layout process number.
        if (!number || *number > 10000 || args[at + 1] != " ")
            continue;
        ModuleCommandLine line;
        line.layout = 1;
        line.accountLetter = args[1];
        if (at >= 3)
            line.user = args[2];
        if (at == 4)
            line.company = args[3];
        line.processNumber = *number;
        line.item = args[at + 2];
        line.parameters.assign(args.begin() + static_cast<std::ptrdiff_t>(at) + 3, args.end());
        return line;
    }
    return std::nullopt;
}

std::optional<ModuleCommandLine> secondLayout(const std::vector<std::string>& args)
{
    // The blank and the number are the least a second layout holds.
    if (args.size() < 2 || args[0] != " ")
        return std::nullopt;
    const auto number = numberOf(args.back());
    if (!number)
        return std::nullopt;
    std::vector<std::string> middle(args.begin() + 1, args.end() - 1);
    ModuleCommandLine line;
    line.layout = 2;
    line.accountLetter = "A";
    // A last argument of 25 gives process 10025.
    line.processNumber = *number + 10000;
    switch (middle.size()) {
    case 0: break;
    case 1: line.user = middle[0]; break;
    case 2: line.user = middle[0]; line.company = middle[1]; break;
    // Between " " and "25", the words "p", "ana", "Casa", "Central" give parameters "p", user
    // "ana" and company "Casa Central".
    default:
        // The company travels unquoted: any further words are its own.
        line.parameters = {middle[0]};
        line.user = middle[1];
        for (std::size_t i = 2; i < middle.size(); ++i)
            line.company += (i > 2 ? " " : "") + middle[i];
    }
    return line;
}

} // namespace

std::optional<ModuleCommandLine> ParseModuleCommandLine(const std::vector<std::string>& args)
{
    if (auto line = firstLayout(args))
        return line;
    return secondLayout(args);
}

} // namespace kv::module
