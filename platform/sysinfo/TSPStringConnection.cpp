/*
 * Builds database connection strings for a dictionary from values kept in the property group
 * "Dictionary_<key>", and fills that group from the key's server record. TSPStringConnection
 * stores and reads fields under the group's prefix and turns them into an MSSQL, PGSQL or SQLITE
 * string. TSPDictionary decides at construction which object loads the group, and counts failed
 * loads so that a later object can try again.
 */
#include "platform/sysinfo/TSPStringConnection.h"

#include "platform/crypto/EncryptText.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/TKvDB.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"

#include <mutex>

namespace kv::sysinfo {

namespace {

constexpr int kConnectionAttempts = 21;
constexpr auto kAttemptPause = std::chrono::milliseconds(500);

std::string providerPrefix(std::string_view provider, bool shaped)
{
    // Shaped strings go through the MSDataShape.1 provider and name the real provider as Data
    // Provider.
    return shaped ? "Provider=MSDataShape.1;Data Provider=" + std::string(provider) + ";"
                  : "Provider=" + std::string(provider) + ";";
}

void addKey(std::string& s, std::string_view key, std::string_view value)
{
    // An empty value adds no key at all, so a server without a port yields no Port entry.
    if (value.empty()) return;
    s += key;
    s += '=';
    s += QuoteConnectionValue(value);
    s += ';';
}

std::string postgresString(bool shaped, std::string_view server, std::string_view catalog, std::string_view user,
                           std::string_view password)
{
    std::string host(server), port;
    // The last comma splits host and port: "db1, 5433" gives Data Source=db1 and Port=5433. An
    // empty host becomes localhost.
    if (const auto comma = server.rfind(','); comma != std::string_view::npos) {
        host = text::trim(server.substr(0, comma));
        port = text::trim(server.substr(comma + 1));
    }
    std::string s = providerPrefix("PGSQL", shaped);
    addKey(s, "Data Source", host.empty() ? std::string("localhost") : host);
    addKey(s, "Port", port);
    addKey(s, "Initial Catalog", catalog);
    addKey(s, "User ID", user);
    addKey(s, "Password", password);
    return s;
}

std::string sqliteString(bool shaped, std::string_view file)
{
    if (file.empty()) return {};
    std::string s = providerPrefix("SQLITE", shaped);
    addKey(s, "Data Source", file);
    return s;
}

} // namespace

TSPStringConnection::TSPStringConnection(const std::string& key)
    : groupName_("Dictionary_" + key), prefix_(groupName_)
{
}

void TSPStringConnection::store(std::string_view field, std::string_view value)
{
    const std::string property = prefix_ + std::string(field);
    // The value is set only when CreateProperty returns false, the result the TSPDictionary
    // constructor treats as this object having made the property. Otherwise the existing value is
    // left unchanged.
    if (!CreateProperty(groupName_, property)) SetValue(groupName_, property, Variant(value));
}

std::string TSPStringConnection::read(std::string_view field)
{
    Variant value;
    GetValue(groupName_, prefix_ + std::string(field), value);
    return VarToStr(value);
}

void TSPStringConnection::BuildStrConnection(bool Shaped, std::string& Text)
{
    // The type is upper-cased first, so "pgsql" matches. An unknown or empty type leaves Text
    // empty.
    const std::string type = text::asciiUpper(TypeBD());
    if (type == "MSSQL")
        Text = TKvDB::BuildConnectionString(Server(), UserName(), Password(), BDName(), false, Shaped);
    else if (type == "PGSQL")
        Text = postgresString(Shaped, Server(), BDName(), UserName(), Password());
    else if (type == "SQLITE")
        Text = sqliteString(Shaped, BDName());
    else
        Text.clear();
}

void TSPStringConnection::GetStrConnection(bool Shaped, std::string& Text)
{
    // Up to 21 builds with a 500 ms pause before each retry, about ten seconds in all. Empty or
    // blank text counts as not yet available.
    for (int attempt = 0; attempt < kConnectionAttempts; ++attempt) {
        if (attempt > 0) sleeper().sleep(kAttemptPause);
        std::string built;
        BuildStrConnection(Shaped, built);
        if (!text::trim(built).empty()) {
            Text = std::move(built);
            return;
        }
    }
    throw Exception("No fue posible obtener la información de conexión. (TSPStringConnection.GetStrConnection " +
                    groupName_ + ")");
}

std::string TSPStringConnection::DecryptConnectionStream(std::string_view Cipher)
{
    return DecryptTextWithOwnerOnlyKey(Cipher, LoadSysInfoSettings().dictionaryKeyFile);
}

std::string TSPStringConnection::DecryptConnectionStream(std::string_view Cipher, std::size_t maxBlocks)
{
    return DecryptTextWithOwnerOnlyKey(Cipher, LoadSysInfoSettings().dictionaryKeyFile, maxBlocks);
}

// The group's creator loads it. A load that fails is not kept: its loader counts the failure in
// the group ("<prefix>Failed"), and the next object made for the key claims the next attempt
// ("<prefix>Load<n>"; creating a property is atomic, so one object loads and the others wait for
// the data as they wait for the first load). Data loaded once is never loaded again.
TSPDictionary::TSPDictionary(const std::string& key) : TSPStringConnection(key), key_(key)
{
    if (!CreateGroup(GroupName())) {
        Load();
        return;
    }
    Variant failed;
    GetValue(GroupName(), Prefix() + "Failed", failed);
    const std::string failures = VarToStr(failed);
    if (failures.empty()) return;
    // A failure count of "2" makes this object try to claim "<prefix>Load3". Only the object for
    // which CreateProperty returns false loads.
    const std::string attempt = std::to_string(std::stoll(failures) + 1);
    if (!CreateProperty(GroupName(), Prefix() + "Load" + attempt)) Load();
}

bool TSPDictionary::Load()
{
    if (loadRecord()) return true;
    // The group lives in this process: one lock makes the count's update whole.
    static std::mutex counting;
    std::lock_guard lock(counting);
    const std::string property = Prefix() + "Failed";
    Variant failed;
    GetValue(GroupName(), property, failed);
    const std::string failures = VarToStr(failed);
    CreateProperty(GroupName(), property);
    // The count goes from empty to "1", then to "2", and so on. The read, create and set all run
    // under one lock, so two failing loads in this process are both counted.
    SetValue(GroupName(), property, Variant(std::to_string((failures.empty() ? 0 : std::stoll(failures)) + 1)));
    return false;
}

bool TSPDictionary::loadRecord()
{
    try {
        const auto server = TKvSysInfoGateWay::SysServerNewInstance(key_);
        // Fields are stored one at a time, so a failure partway through leaves the earlier ones
        // stored. The password is deciphered only when there is a connection stream.
        StoreServer(server->DictionaryServer());
        StoreBDName(server->DictionaryName());
        StoreUserName(server->DictionaryUserName());
        const std::string stream = server->ConnectionStream();
        if (!stream.empty()) StorePassword(DecryptConnectionStream(stream));
        StoreTypeBD(server->DictionaryTypeDB());
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace kv::sysinfo
