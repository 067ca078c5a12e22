#pragma once
// The installations under one root of the settings tree: the subkey names of the root, read once
// when the collection is made and kept sorted ignoring case, each able to carry the key object
// made for it on first request. The collection owns those objects; a pointer it hands out stays
// valid as long as the collection. Safe to use from several threads.

#include "platform/settings/InstallKeys.h"
#include "platform/settings/TCustomHKEY.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class THKEY_Installs : public TCustomHKEY {
public:
    THKEY_Installs(Hive RootKey, std::string_view Path);
    ~THKEY_Installs() override;

    std::vector<std::string> Names() const;
    // The key object of an installation; none in this base class.
    virtual THKEY_CustomInstall* GetInstall(std::string_view Key);

protected:
    enum class Unlisted { None, Add };
    using Maker = std::function<std::unique_ptr<THKEY_CustomInstall>(std::string_view key)>;

    bool isListed(std::string_view Key) const;
    // The object of Key's entry, made by `make` once RootPath + Key opens (with creation when
    // `create`); none when Key is unlisted (and not to be added) or its key does not open.
    THKEY_CustomInstall* install(std::string_view Key, Unlisted unlisted, bool create, const Maker& make);

private:
    struct Entry {
        std::string name;
        std::unique_ptr<THKEY_CustomInstall> object;
    };
    std::vector<Entry>::iterator lowerBound(std::string_view Key);
    std::vector<Entry>::const_iterator lowerBound(std::string_view Key) const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The current user's platform keys ("\Software\Kovex\Talvo\"): an unknown installation is added
// and its key created.
class THKEY_Installs_CU_Talvo : public THKEY_Installs {
public:
    THKEY_Installs_CU_Talvo();
    THKEY_Talvo_User* GetInstall(std::string_view Key) override;
};

// The current user's ERP keys ("\Software\Kovex\Brumo2000\Llaves\"): none for an unknown one.
class THKEY_Installs_CU_Brumo : public THKEY_Installs {
public:
    THKEY_Installs_CU_Brumo();
    THKEY_CustomInstall* GetInstall(std::string_view Key) override;
};

// The machine's platform keys ("\Software\Kovex\Talvo\"): an unknown installation throws
// kv::Exception "Llave <Key> no encontrada".
class THKEY_Installs_LM_Talvo : public THKEY_Installs {
public:
    THKEY_Installs_LM_Talvo();
    THKEY_TalvoConfig* GetInstall(std::string_view Key) override;
};

// The machine's ERP keys ("\Software\Kovex\Brumo2000\Llaves\"): none for an unknown one.
class THKEY_Installs_LM_Brumo : public THKEY_Installs {
public:
    THKEY_Installs_LM_Brumo();
    THKEY_BrumoConfig* GetInstall(std::string_view Key) override;
};

} // namespace kv
