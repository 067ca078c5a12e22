#pragma once
// A key of the installation settings tree: a hive and a key path, read and written through an
// accessor opened for each operation and closed after it, so a key object holds no open handle
// and always sees the hive as it is now.
//
// Reads with a default write the default back when the value is absent; every registry failure
// of a read is silent and answers the default. Paths keep the Windows spelling with "\" between
// names and a trailing "\" ("\Software\Kovex\Talvo\DEMO01\").

#include "runtime/registry/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TCustomHKEY {
public:
    // Throws kv::Exception "Root inválido" for an empty path. A trailing "\" is added when missing.
    TCustomHKEY(Hive RootKey, std::string_view Path);
    virtual ~TCustomHKEY() = default;
    TCustomHKEY(const TCustomHKEY&) = delete;
    TCustomHKEY& operator=(const TCustomHKEY&) = delete;

    Hive RootKey() const { return rootKey_; }
    const std::string& RootPath() const { return rootPath_; }
    const std::string& KeyPath() const { return keyPath_; }

    // The value's text; when that is empty (absent, empty, or not a text) and Default is not, the
    // answer is Default, which is written when the value does not exist. An empty value thus reads
    // as Default and stays empty in the hive.
    std::string ReadString(std::string_view Name, std::string_view Default) const;
    // The value as an integer <> 0; an absent value answers Default and gets it written. A missing
    // key, a value of another kind or any failure answers Default and writes nothing.
    bool ReadBool(std::string_view Name, bool Default) const;
    // Writes 1 or 0, creating the key. Throws kv::ERegistryException when it cannot.
    void WriteBool(std::string_view Name, bool Value) const;
    // The subkey names of KeyPath; empty when the key cannot be read.
    std::vector<std::string> GetKeyNames() const;

protected:
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

private:
    Hive rootKey_;
    std::string rootPath_;
    std::string keyPath_;
};

// The key of one installation: RootPath + Key + "\".
class THKEY_CustomInstall : public TCustomHKEY {
public:
    THKEY_CustomInstall(Hive RootKey, std::string_view Key, std::string_view RootPath);
    const std::string& Key() const { return key_; }

private:
    std::string key_;
};

} // namespace kv
