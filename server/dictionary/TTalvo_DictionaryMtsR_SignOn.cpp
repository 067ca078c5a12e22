// The sign-on readers (a user's roles and companies, password checks and changes) and the label
// readers of the exception driver.

#include "platform/crypto/EncryptText.h"
#include "platform/crypto/StoredCipherTexts.h"
#include "platform/except/ETalvo.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/TSPStringConnection.h"
#include "platform/sysinfo/TSysInfo.h"
#include "runtime/text/Text.h"
#include "server/dictionary/DictionaryStatements.h"
#include "server/dictionary/InstallationCipherBlocks.h"
#include "server/dictionary/ReaderFrame.h"

#include <algorithm>
#include <optional>

namespace kv::dictionary {

namespace st = statements;

namespace {

constexpr std::int32_t kNoSuchUser = 1005;
constexpr std::int32_t kWrongOldPassword = 1006;

// The domain and user parts of "domain\user" as parameters; without a backslash both are Null,
// which no row matches (the name names no domain user).
std::vector<Variant> DomainUserParameters(std::string_view domainUser)
{
    const std::size_t slash = domainUser.find('\\');
    if (slash == std::string_view::npos) return {Variant::null(), Variant::null()};
    return {Variant(domainUser.substr(0, slash)), Variant(domainUser.substr(slash + 1))};
}

// The clear text of a password as the dictionary and the callers carry it (enciphered); an empty
// text stands for no password.
std::string ClearPassword(const std::string& enciphered)
{
    return enciphered.empty() ? std::string() : sysinfo::TSPStringConnection::DecryptConnectionStream(enciphered);
}

// Compares every byte whatever the first difference, so the time taken tells nothing of how much of
// a guessed password was right (only its length shows).
bool SameSecret(std::string_view a, std::string_view b)
{
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const std::size_t length = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

std::string AfterLastPoint(const std::string& name)
{
    const std::size_t point = name.rfind('.');
    return point == std::string::npos ? name : name.substr(point + 1);
}

} // namespace

// A given password is looked at in the order of what it costs: its blocks are counted, compared with
// the stored ones (the user's own, then every other the dictionary keeps), and only then deciphered.
// Enciphering pads at random, so a client that knows the password never sends a stored block; one
// that does copied the dictionary, and another row's password of the same clear text would match.
bool TTalvo_DictionaryMtsR::PasswordMatches(const Variant& stored, const std::string& given)
{
    if (stored.isNull() && given.empty()) return true;
    const std::string kept = VarToStr(stored);
    if (given.empty()) return SameSecret(ClearPassword(kept), given);
    if (CipherBlockCount(given) > MaxPasswordCipherBlocks || SharesCipherBlock(given, kept) ||
        CarriesStoredBlock(given))
        return false;
    return SameSecret(ClearPassword(kept),
                      sysinfo::TSPStringConnection::DecryptConnectionStream(given, MaxPasswordCipherBlocks));
}

bool TTalvo_DictionaryMtsR::CarriesStoredBlock(const std::string& given)
{
    InstallationCipherBlocks& stored = InstallationCipherBlocks::OfProcess();
    if (const std::optional<bool> carried = stored.CarriedBy(key_, given)) return *carried;
    ReadStoredCipherBlocks();
    return stored.CarriedBy(key_, given).value_or(true);
}

// The dictionary's connection password is enciphered under the same key and given out by the
// system-information service: it is refused as well.
void TTalvo_DictionaryMtsR::ReadStoredCipherBlocks()
{
    std::vector<std::string> stored{sysinfo::TKvSysInfoGateWay::SysServerNewInstance(key_)->ConnectionStream()};
    const IsolationLevelEnum level = adXactReadUncommitted;
    Reconnect(false, &level);
    for (std::string& text : ReadStoredCipherTexts(connection_.Connection())) stored.push_back(std::move(text));
    InstallationCipherBlocks::OfProcess().Read(key_, stored);
}

void TTalvo_DictionaryMtsR::GetRolesByUserIdCompanyId(std::int32_t UserId, std::int32_t CompanyId, Variant& Data,
                                                      Variant& Value)
{
    Read("GetRolesByUserIdCompanyId", {}, Value, [&] {
        statement_ = st::kRolesByUserHead + std::to_string(UserId) + st::kRolesByUserCompany + std::to_string(CompanyId);
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false);
    });
}

void TTalvo_DictionaryMtsR::GetUserCompanies(const std::string& DomainUser, Variant& Data, Variant& Value)
{
    Read("GetUserCompanies", {DomainUser, {}, {}}, Value, [&] {
        statement_ = st::kUserCompanies;
        Data = OpenRecordset(statement_, adXactReadUncommitted, false, false, DomainUserParameters(DomainUser));
    });
}

void TTalvo_DictionaryMtsR::ValidateUserPassWord(const std::string& UserName, const std::string& Password,
                                                 bool& Valid, Variant& Value)
{
    Read("ValidateUserPassWord", {UserName, {}, {}}, Value, [&] {
        Valid = false;
        const std::string name = text::trim(UserName);
        std::vector<Variant> parameters = DomainUserParameters(name);
        parameters.emplace_back(name);   // a general administrator of that bare name
        statement_ = st::kValidateUser;
        RecordsetRef rows = OpenQuery(statement_, adXactReadUncommitted, std::move(parameters));
        if (!rows || rows->Eof()) throw ETalvo(component_, "validateUserPassword", kNoSuchUser, "");
        rows->MoveFirst();
        Valid = PasswordMatches(rows->Value("Clave"), Password);
    });
}

bool TTalvo_DictionaryMtsR::ValidateUserPassWordEx(std::int32_t UserId, const std::string& Password)
{
    statement_ = st::kValidateUserEx + std::to_string(UserId);
    RecordsetRef rows = OpenQuery(statement_, adXactReadUncommitted);
    if (!rows || rows->Eof()) throw ETalvo(component_, "ValidateUserPassWordEx", kNoSuchUser, "");
    rows->MoveFirst();
    return PasswordMatches(rows->Value("Clave"), Password);
}

void TTalvo_DictionaryMtsR::ChangePassword(std::int32_t UserId, const std::string& OldPassword,
                                           const std::string& NewPassword, Variant& Value)
{
    Read("ChangePassword", {}, Value, [&] {
        // Stored, it would be deciphered at every sign-on of the user.
        if (CipherBlockCount(NewPassword) > MaxPasswordCipherBlocks)
            throw ECipherError("La nueva contraseña cifrada tiene más bloques de los admitidos");
        if (!ValidateUserPassWordEx(UserId, OldPassword))
            throw ETalvo(component_, "ChangePassword", kWrongOldPassword, "");
        // The text sent is not what is stored: the caller (and whoever saw the call) never holds the
        // stored bytes, and may sign on with its own text later.
        const std::string stored =
            NewPassword.empty() ? std::string()
                                : ReencipherWithOwnerOnlyKey(NewPassword, sysinfo::LoadSysInfoSettings().dictionaryKeyFile,
                                                             MaxPasswordCipherBlocks);
        InstallationCipherBlocks::OfProcess().Add(stored);
        Reconnect(false, nullptr);
        statement_ = st::kChangePassword + std::to_string(UserId);
        const Variant parameters[] = {Variant(stored)};
        connection_.Connection().Execute(statement_, parameters);
    });
}

std::string TTalvo_DictionaryMtsR::LabelOf(const char* statement, const std::string& name)
{
    statement_ = statement;
    RecordsetRef rows = OpenQuery(statement_, adXactReadUncommitted, {Variant(AfterLastPoint(name))});
    if (!rows || rows->Eof()) return {};
    rows->MoveFirst();
    return VarToStr(rows->Value("Titulo"));
}

void TTalvo_DictionaryMtsR::GetFieldsLabel(const std::string&, const std::string&, const std::string&,
                                           const std::string& Name, std::string& Label, Variant& Value)
{
    Read("GetFieldsLabel", {}, Value, [&] { Label = LabelOf(st::kFieldsLabel, Name); });
}

void TTalvo_DictionaryMtsR::GetDatasetLabel(const std::string&, const std::string&, const std::string&,
                                            const std::string& Name, std::string& Label, Variant& Value)
{
    Read("GetDatasetLabel", {}, Value, [&] { Label = LabelOf(st::kDatasetLabel, Name); });
}

} // namespace kv::dictionary
