/*
 * Splits a command line into arguments using a single forward scan. The scan skips separators,
 * then builds one argument until an unquoted blank or tab. Backslash runs are handed to
 * takeBackslashes, which decides their meaning by looking at the character that follows them.
 */
#include "launcher/core/WindowsArguments.h"

namespace kv::launcher {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t';
}

// A run of backslashes at `at`: what it stands for is decided by the character after it.
std::size_t takeBackslashes(std::string_view line, std::size_t at, std::string& argument)
{
    std::size_t end = at;
    while (end < line.size() && line[end] == '\\')
        ++end;
    const std::size_t count = end - at;
    // For example, the three backslashes and quote in a\\\"b give one backslash and a literal
    // quote, which yields a\"b.
    if (end < line.size() && line[end] == '"') {
        argument.append(count / 2, '\\');
        if (count % 2 == 1) {
            argument += '"';
            return end + 1;
        }
        // Returns the position of the quote, so the caller's quote branch toggles the quoted
        // state.
        return end;   // the quote itself opens or closes a quoted part
    }
    argument.append(count, '\\');
    return end;
}

} // namespace

std::vector<std::string> SplitWindowsArguments(std::string_view line)
{
    std::vector<std::string> arguments;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && isSeparator(line[at]))
            ++at;
        // Reached only after the separators are skipped, so trailing blanks add no empty argument.
        if (at >= line.size())
            return arguments;
        std::string argument;
        bool quoted = false;
        while (at < line.size() && (quoted || !isSeparator(line[at]))) {
            const char c = line[at];
            if (c == '\\') {
                at = takeBackslashes(line, at, argument);
            } else if (c == '"') {
                // Inside quotes, "a""b" gives a"b: the pair adds one quote and stays quoted.
                if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                    argument += '"';
                    at += 2;
                } else {
                    quoted = !quoted;
                    ++at;
                }
            } else {
                argument += c;
                ++at;
            }
        }
        // Pushed even when empty, so the line "" yields one empty argument.
        arguments.push_back(std::move(argument));
    }
}

} // namespace kv::launcher
