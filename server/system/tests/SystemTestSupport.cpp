/*
 * Builds the system-test fixture on top of the dictionary fixture. SetUp adds a country
 * customisation line to the server record. Load creates the dictionary schema and runs the
 * installation script, which is split into statements and run in one transaction. Tests then call
 * StartedSystem for a running TTD_System and SignOn to attach a session with a user, a company
 * descriptor and a terminal, found by name.
 */
#include "server/system/tests/SystemTestSupport.h"

#include "platform/sysinfo/TKvSysInfoStub.h"
#include "server/schema/DictionarySchemaDdl.h"
#include "server/system/Descriptor.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kv::system::testing {

void SystemTest::SetUp()
{
    DictionaryTest::SetUp();
    // When the base fixture skipped the test, the server record is left as it was.
    if (IsSkipped()) return;
    const std::string record = source_.GetServer(key_, 0);
    // The customisation is appended to the record read back under the same key, so every other
    // setting in it is kept.
    source_.set("server " + key_ + " 0", record + "CountryCustomization=<S>cl\r\n");
    sysinfo::TKvSysInfoStub::ClearCaches();
}

void RunInstallationScript(Connection& database, const std::filesystem::path& file,
                           const std::function<std::string(const std::string&)>& encipher)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::string script;
    // A line is dropped only when "--" starts it; every kept line gets back the newline that
    // getline removed.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("--", 0) != 0) script += line + "\n";
    // For example "$ENC(abc)" found at 0 has its ')' at 8, so "abc" is enciphered and all 9
    // characters are replaced. The search then resumes past the inserted text, so a cipher that
    // itself holds "$ENC(" is not expanded again.
    for (std::size_t at = script.find("$ENC("); at != std::string::npos; at = script.find("$ENC(", at)) {
        const std::size_t end = script.find(')', at);
        const std::string cipher = encipher(script.substr(at + 5, end - at - 5));
        script.replace(at, end + 1 - at, cipher);
        at += cipher.size();
    }
    // All statements run inside one transaction, committed after the last one.
    database.BeginTrans();
    std::size_t start = 0;
    // Statements end at ";\n" and the ';' is left out of the executed text. Text after the last
    // ";\n" is not executed.
    for (std::size_t end = script.find(";\n"); end != std::string::npos; end = script.find(";\n", start)) {
        database.Execute(script.substr(start, end - start));
        start = end + 2;
    }
    database.CommitTrans();
}

void SystemTest::Load(Connection& database)
{
    schema::CreateDictionarySchema(database);
    // The script is found under the folder named by the KV_TEST_DATA environment variable.
    RunInstallationScript(database, std::filesystem::path(std::getenv("KV_TEST_DATA")) / "tests/data/installation.sql",
                          [this](const std::string& text) { return Enciphered(text); });
}

std::unique_ptr<TTD_System> SystemTest::StartedSystem()
{
    auto system = std::make_unique<TTD_System>(key_);
    system->StartUp();
    return system;
}

TTD_Session& SystemTest::SignOn(TTD_System& system, std::int32_t domainId, const std::string& user,
                                const std::string& company, const std::string& terminal)
{
    TTD_Dictionary& dictionary = system.TD_Dictionary();
    TTD_Session& session = system.TD_Sessions().Add(&system);
    // A known domain id looks up the user and company in that domain. Any other id, such as 0,
    // takes the user from the general administrators, and the session gets no company.
    if (TTD_Domain* domain = dictionary.TD_Domains().FindById(domainId)) {
        session.SetTD_Company(domain->TD_Companies().FindByName(company));
        // A company found by name gets a fresh descriptor. When none is found, the session gets
        // the dictionary's no-company descriptor.
        session.SetCompanyDescriptor(session.TD_Company() ? NewDescriptor() : dictionary.NoCompanyDescriptor());
        session.SetTD_User(domain->TD_Users().FindByName(user));
    } else {
        session.SetTD_User(dictionary.TD_GeneralAdmUsers().FindByName(user));
        session.SetCompanyDescriptor(dictionary.NoCompanyDescriptor());
    }
    TTD_Terminal* place = system.TD_Terminals().GetTerminalByName(terminal);
    // An existing terminal of that name is reused; otherwise one is added under the name.
    session.SetTD_Terminal(place ? place : &system.TD_Terminals().Add(terminal));
    return session;
}

} // namespace kv::system::testing
