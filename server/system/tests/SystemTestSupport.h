#pragma once
// An installation for the system tests: the dictionary readers' fixture (database on SQLite or a
// throw-away PostgreSQL cluster, server record, dictionary key, message catalogue) loaded with
// tests/data/installation.sql, the server record carrying the country customisation "cl".

#include "server/dictionary/tests/DictionaryTestSupport.h"
#include "server/system/TTD_System.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kv::system::testing {

// Runs an installation script: statements end with ";" at the end of a line, "--" lines are
// comments and $ENC(text) stands for `encipher(text)`.
void RunInstallationScript(Connection& database, const std::filesystem::path& file,
                           const std::function<std::string(const std::string&)>& encipher);

class SystemTest : public dictionary::testing::DictionaryTest {
protected:
    void SetUp() override;
    // The schema and tests/data/installation.sql.
    void Load(Connection& database) override;

    // A system for the installation, started up.
    std::unique_ptr<TTD_System> StartedSystem();
    // A session made as the data object makes it at sign-on: the user by name in the domain (or
    // among the general administrators for domain 0), the company by name, the terminal by name.
    TTD_Session& SignOn(TTD_System& system, std::int32_t domainId, const std::string& user,
                        const std::string& company, const std::string& terminal);
    // Runs a statement on the dictionary database.
    void Execute(const std::string& statement) { Database().Execute(statement); }
};

} // namespace kv::system::testing
