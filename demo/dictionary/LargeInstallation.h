#pragma once
// A generated installation of any size, for benchmarks and load tests: domains with their users,
// companies and roles, a few general administrators, servers, and modules (numbered from 10001)
// whose menu trees hold the asked number of options, every option a process of its own. The
// choices that vary (which companies and role a user gets) follow a seeded generator, so the same
// sizes and seed give the same installation. Every user with a password has the password "demo".

#include "demo/dictionary/DictionaryBuilder.h"

#include <cstdint>

namespace kv {
class Connection;
}

namespace kv::demo {

struct LargeInstallationSize {
    int users = 5000;          // general administrators included
    int companies = 2000;
    int menuOptions = 40000;   // module roots included; at most 64000 (process numbers 1000 to 64999)
    int domains = 0;           // 0: one domain for every 20 companies
    int modules = 0;           // 0: one module for every 2000 menu options
    std::uint32_t seed = 1;
};

struct LargeInstallationCounts {
    int domains = 0, modules = 0, generalAdministrators = 0, servers = 0, roles = 0;
    std::int64_t permissions = 0, roleAttributes = 0;
};

// The sizes with the automatic ones worked out; kv::Exception for sizes that make no installation
// (no users or companies, fewer than two menu options a module, more options than process numbers).
LargeInstallationSize ResolveSize(LargeInstallationSize size);

// Loads the generated rows into a connection whose dictionary tables exist (see BuildDictionaryWith).
LargeInstallationCounts LoadLargeInstallation(Connection& connection, const LargeInstallationSize& size,
                                              const PasswordCipher& cipher);

} // namespace kv::demo
