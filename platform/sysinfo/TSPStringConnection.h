#pragma once
// The dictionary connection data of one installation, kept in the process's shared-property group
// "Dictionary_<key>" so that every server object of the process finds it: server, database name,
// user, password and database type, each stored once (the first writer wins) and never refreshed
// once read; a read that failed is tried again by the next object made for the key.
//
// Connection strings by database type ("Data Source", "Port", "Initial Catalog", "User ID",
// "Password"; values quoted by the OLE DB rules when they hold ";", quotes or outer blanks):
//   MSSQL   the SQL Server provider string (with the data-shaping provider when shaped);
//   PGSQL   "Provider=PGSQL;" (shaped: "Provider=MSDataShape.1;Data Provider=PGSQL;"), then
//           Data Source=<host>; Port=<port> (from a server written "host,port"); Initial Catalog;
//           User ID; Password - each only when not empty (the host defaults to localhost);
//   SQLITE  "Provider=SQLITE;" (or the shaped form) and Data Source=<database name>, the file.
// The results hold the password: never log them (see platform/db MaskConnectionString).

#include "runtime/complus/TMTSharedProperty.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kv::sysinfo {

class TSPStringConnection : public TMTSharedProperty {
public:
    explicit TSPStringConnection(const std::string& key);

    const std::string& GroupName() const { return groupName_; }
    const std::string& Prefix() const { return prefix_; }

    void StoreBDName(std::string_view value) { store("BDName", value); }
    void StoreServer(std::string_view value) { store("Server", value); }
    void StoreUserName(std::string_view value) { store("UserName", value); }
    void StorePassword(std::string_view value) { store("Password", value); }
    void StoreTypeBD(std::string_view value) { store("TypeBD", value); }

    std::string BDName() { return read("BDName"); }
    std::string Server() { return read("Server"); }
    std::string UserName() { return read("UserName"); }
    std::string Password() { return read("Password"); }
    std::string TypeBD() { return read("TypeBD"); }

    // The connection string for the stored type, or empty (unknown type, data still missing).
    void BuildStrConnection(bool Shaped, std::string& Text);
    // Up to 21 attempts 500 ms apart (through the sleeper); raises kv::Exception
    // "No fue posible obtener la información de conexión. (TSPStringConnection.GetStrConnection <group>)".
    void GetStrConnection(bool Shaped, std::string& Text);

    // The plain password of a stored cipher text (RSA-OAEP as the platform's string encryption
    // writes it) with the private key named by `Services.Ini` [SysInfoService] DictionaryKeyFile,
    // which must be readable by its owner only. Raises when the key is missing or does not fit.
    static std::string DecryptConnectionStream(std::string_view Cipher);
    // The same for a cipher text a caller gave: one of more than maxBlocks blocks raises before any
    // block is deciphered (each costs a private-key operation).
    static std::string DecryptConnectionStream(std::string_view Cipher, std::size_t maxBlocks);

private:
    void store(std::string_view field, std::string_view value);
    std::string read(std::string_view field);

    std::string groupName_;
    std::string prefix_;
};

// The connection data of an installation's dictionary, loaded from its server record by the first
// object of the process that asks for it.
class TSPDictionary : public TSPStringConnection {
public:
    explicit TSPDictionary(const std::string& key);
    const std::string& Key() const { return key_; }
    // Fills the group from a new server record; false on any failure, which is counted in the
    // group so that the next object made for the key loads again.
    bool Load();

private:
    bool loadRecord();
    std::string key_;
};

} // namespace kv::sysinfo
