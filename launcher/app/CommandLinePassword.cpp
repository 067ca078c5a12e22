#include "launcher/app/CommandLinePassword.h"

#include <cstring>

namespace kv::launcher {
namespace {

// The kernel lays the arguments out back to back; only then can the later ones move up.
bool Contiguous(int from, int argc, char** argv)
{
    for (int i = from; i + 1 < argc; ++i)
        if (argv[i] + std::strlen(argv[i]) + 1 != argv[i + 1]) return false;
    return true;
}

void Blank(int argc, char** argv)
{
    char* item = argv[PasswordParameter];
    const std::size_t length = std::strlen(item);
    char* const end = argc > PasswordParameter + 1 && Contiguous(PasswordParameter, argc, argv)
                          ? argv[argc - 1] + std::strlen(argv[argc - 1])
                          : item + length;
    const std::size_t removed = length - 2;   // the password between the brackets
    item[1] = ')';
    if (end != item + length) {
        std::memmove(item + 2, item + length, static_cast<std::size_t>(end - (item + length)));
        for (int i = PasswordParameter + 1; i < argc; ++i) argv[i] -= removed;
    }
    // Volatile writes: the compiler may not drop them as stores to memory never read again.
    for (volatile char* p = end - removed; p <= end; ++p) *p = '\0';
}

} // namespace

bool IsPasswordParameter(const std::string& text)
{
    return text.size() >= 2 && text.front() == '(' && text.find(')') == text.size() - 1;
}

std::vector<std::string> TakeParameters(int argc, char** argv)
{
    std::vector<std::string> parameters;
    for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
    if (argc > PasswordParameter && IsPasswordParameter(parameters[PasswordParameter - 1]) &&
        parameters[PasswordParameter - 1].size() > 2)
        Blank(argc, argv);
    return parameters;
}

} // namespace kv::launcher
