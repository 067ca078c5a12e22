#include "launcher/testing/FakeMenuPlatformAdapter.h"

#include "runtime/core/Exceptions.h"

#include <stdexcept>

namespace kv::launcher::testing {

std::shared_ptr<IUserAdapter> FakeMenuPlatformAdapter::GetUser()
{
    auto user = std::make_shared<FakeUser>();
    user->userName = userName;
    user->commandLineUser = CommandLineUserName();
    user->companies = companies;
    user->encryptedPassword = encryptedPassword;
    user->platformAccount = platformAccount;
    return user;
}

std::shared_ptr<ICompanyAdapter> FakeMenuPlatformAdapter::GetCompany()
{
    auto company = std::make_shared<FakeCompany>();
    company->id = companyId;
    company->name = companyName;
    company->hint = companyHint;
    return company;
}

void FakeMenuPlatformAdapter::RunProgram(const std::string& programFile, const std::string& parameters,
                                         std::int32_t itemNumber, bool searchMode, std::int32_t processNumber)
{
    if (runError) throw Exception(*runError);
    runs.push_back({programFile, parameters, itemNumber, searchMode, processNumber});
}

std::int32_t FakeMenuPlatformAdapter::ShowMessage(std::int32_t owner, const std::string& text,
                                                  const std::string& caption, std::int32_t flags)
{
    messages.push_back({owner, text, caption, flags});
    if (!answers.empty()) {
        const std::int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    if (!answerWhenNoneLeft) throw std::runtime_error("no box can be shown");
    return *answerWhenNoneLeft;
}

std::string FakeMenuPlatformAdapter::BuildCommandLine(const std::string& parameters, std::int32_t itemNumber,
                                                      bool searchMode, std::int32_t processNumber)
{
    return "\"" + installationId + "\" \"" + CommandLineUserName() + "\" \"" + parameters + "\" " +
           std::to_string(itemNumber) + " " + (searchMode ? "S" : "N") + " " + std::to_string(processNumber);
}

bool FakeMenuPlatformAdapter::ChangePassword(const std::string& oldPassword, const std::string& newPassword)
{
    passwordChanges.emplace_back(oldPassword, newPassword);
    return true;
}

bool FakeMenuPlatformAdapter::ChangeCompany(std::int32_t company, std::string& message)
{
    companyChanges.push_back(company);
    const bool changed = changeAnswers.empty() || changeAnswers.front();
    if (!changeAnswers.empty()) changeAnswers.pop_front();
    if (!changed) {
        message = changeMessage;
        return false;
    }
    companyId = std::to_string(company);
    return true;
}

void FakeMenuPlatformAdapter::GetItemHelp(std::int32_t, std::int32_t, std::int32_t&, std::string& helpFile)
{
    if (!itemHelpFile.empty()) helpFile = itemHelpFile;
}

TLogueo& FakeMenuPlatformAdapter::GetLogOnSession()
{
    throw std::logic_error("the fake platform has no log-on session");
}

} // namespace kv::launcher::testing
