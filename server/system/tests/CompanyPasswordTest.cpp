// A company's database password stays as the dictionary stores it until the company's connection
// strings are first needed; then it is deciphered and kept. One that cannot be deciphered fails
// that company alone, each time it is entered, and no longer the installation's start-up.

#include "server/system/tests/SystemTestSupport.h"

#include "platform/sysinfo/TSPStringConnection.h"

#include <thread>

namespace kv::system::testing {
namespace {

using CompanyPasswords = SystemTest;

constexpr const char* kGarbled = "no es una clave cifrada";

// The error deciphering `cipher` raises.
std::string DecipherError(const std::string& cipher)
{
    try {
        sysinfo::TSPStringConnection::DecryptConnectionStream(cipher);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST_P(CompanyPasswords, GarbledPasswordFailsOnlyItsOwnCompany)
{
    const std::string expected = DecipherError(kGarbled);
    ASSERT_FALSE(expected.empty());
    Execute(std::string("UPDATE Empresa SET ClaveBD = '") + kGarbled + "' WHERE IdEmpresa = 3");
    std::unique_ptr<TTD_System> system;
    ASSERT_NO_THROW(system = StartedSystem());

    TTD_Company& este = *system->TD_Dictionary().TD_Domains().FindById(2)->TD_Companies().FindById(3);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        std::string plain = "antes", shaped = "antes";
        try {
            este.GetStrConnections(plain, shaped);
            ADD_FAILURE() << "attempt " << attempt << ": a garbled password gave connection strings";
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), expected) << "attempt " << attempt;
        }
        EXPECT_EQ(plain, "antes");
        EXPECT_EQ(shaped, "antes");
    }

    TTD_Company& norte = *system->TD_Dictionary().TD_Domains().FindById(1)->TD_Companies().FindById(1);
    std::string plain, shaped;
    norte.GetStrConnections(plain, shaped);
    EXPECT_NE(plain.find("pw-norte"), std::string::npos);
    EXPECT_EQ(norte.ClaveBD(), "pw-norte");
}

// Sessions may enter a company at the same moment: every one gets the same clear text.
TEST_P(CompanyPasswords, FirstUseFromSeveralThreadsAtOnce)
{
    auto system = StartedSystem();
    const TTD_Company& norte = *system->TD_Dictionary().TD_Domains().FindById(1)->TD_Companies().FindById(1);
    std::vector<std::string> plains(8);
    {
        std::vector<std::jthread> sessions;
        for (std::string& plain : plains)
            sessions.emplace_back([&norte, &plain] {
                std::string shaped;
                try {
                    norte.GetStrConnections(plain, shaped);
                } catch (const std::exception& error) {
                    plain = error.what();
                }
            });
    }
    for (const std::string& plain : plains) EXPECT_NE(plain.find("pw-norte"), std::string::npos) << plain;
    EXPECT_EQ(plains.front(), plains.back());
}

// The plain reader on its own still answers the passwords in clear, and fails on a garbled one.
TEST_P(CompanyPasswords, CompaniesReaderStillAnswersClearText)
{
    Variant data, value;
    Module()->GetInformationCompanies(data, value);
    ASSERT_EQ(dictionary::testing::Failure(value), nullptr);
    RecordsetRef rows = VarToRecordsetRef(data);
    rows->setFilter("IdEmpresa = 1");
    EXPECT_EQ(VarToStr(rows->Value("ClaveBD")), "pw-norte");

    Execute(std::string("UPDATE Empresa SET ClaveBD = '") + kGarbled + "' WHERE IdEmpresa = 3");
    Module()->GetInformationCompanies(data, value);
    const auto failure = dictionary::testing::Failure(value);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->Method, "GetInformationCompanies");
}

KV_DICTIONARY_BACKENDS(CompanyPasswords);

} // namespace
} // namespace kv::system::testing
