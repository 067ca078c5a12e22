#include "platform/sysinfo/TSPStringConnection.h"

#include "platform/crypto/EncryptText.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/TKvDB.h"
#include "platform/sysinfo/KeyFiles.h"
#include "platform/sysinfo/SysInfoSettings.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/core/Exceptions.h"
#include "runtime/core/Seams.h"
#include "runtime/text/Text.h"

namespace kv::sysinfo {

namespace {

constexpr int kConnectionAttempts = 21;
constexpr auto kAttemptPause = std::chrono::milliseconds(500);

std::string providerPrefix(std::string_view provider, bool shaped)
{
    return shaped ? "Provider=MSDataShape.1;Data Provider=" + std::string(provider) + ";"
                  : "Provider=" + std::string(provider) + ";";
}

void addKey(std::string& s, std::string_view key, std::string_view value)
{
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
    const auto keyFile = LoadSysInfoSettings().dictionaryKeyFile;
    CheckOwnerOnlyKeyFile(keyFile, "clave privada del diccionario");
    return DecryptText(Cipher, keyFile);
}

TSPDictionary::TSPDictionary(const std::string& key) : TSPStringConnection(key), key_(key)
{
    if (!CreateGroup(GroupName())) Load();
}

bool TSPDictionary::Load()
{
    try {
        const auto server = TKvSysInfoGateWay::SysServerNewInstance(key_);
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
