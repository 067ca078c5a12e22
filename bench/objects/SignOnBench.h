#pragma once
// Sign-on, a permission question and a menu through the session object (a new activation a call,
// the data object pooled), each beside the dictionary data module's reads it makes, measured alone.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {
class ComPlusHost;
class Connection;
} // namespace kv

namespace objectsbench {

// A user with a password and one of the companies the user may open.
struct SignOnUser {
    std::string domainUser;   // "DOMAIN\user"
    std::string company;
};

// Who signs on and what they ask for: a domain user with a password and the Operador role in one
// company, and the small module the role opens; besides, the users that the sign-on benchmarks take
// in turn, so that no user piles up thousands of sessions.
struct SignOnFixture {
    std::string installation;
    std::vector<SignOnUser> signOns;
    std::string domainUser;
    std::string company;
    std::int32_t userId = 0, companyId = 0;
    std::string password;        // enciphered, as callers send it
    std::int32_t module = 0;     // 20 menu entries below its root
    std::int32_t process = 0;    // a program of that module the role may run
};

// Adds to a generated dictionary being built (inside its transaction): a module of 21 options (the
// root, one folder and 19 programs: a menu of 20 entries) that every Operador role opens, and, for
// the company of each chosen user, a database of its own under `folder` found sound by the status
// check.
SignOnFixture AddSignOnFixture(kv::Connection& dictionary, const std::filesystem::path& folder,
                               const std::string& installation, const std::string& encipheredPassword);

// Registers Login (without and with a company), CanI and GetMenuItems through `host`, and the reads
// each makes: ValidateUserPassWord, the roles of the user, the company database check, the module
// list and the menu reader. Signs on the session that CanI and GetMenuItems use.
void RegisterSignOnBenchmarks(std::shared_ptr<kv::ComPlusHost> host, const SignOnFixture& fixture);

// Each call set beside the reads it makes and against its aim, from the times per call (µs) by name.
void PrintSignOnSummary(const std::map<std::string, double>& microseconds);

} // namespace objectsbench
