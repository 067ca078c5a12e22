#include "launcher/core/tests/ping/PingTestSupport.h"

#include "launcher/core/UsagePing.h"
#include "runtime/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace kv::launcher::testing {

PingRoot::PingRoot()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kvping-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    path_ = pattern;
    std::filesystem::create_directories(client());
    if (const char* root = std::getenv("KOVEX_ROOT")) {
        hadRoot_ = true;
        savedRoot_ = root;
    }
    ::setenv("KOVEX_ROOT", path_.c_str(), 1);
}

PingRoot::~PingRoot()
{
    if (hadRoot_) ::setenv("KOVEX_ROOT", savedRoot_.c_str(), 1);
    else ::unsetenv("KOVEX_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void PingRoot::SetAddress(const std::string& address)
{
    auto key = RegistryKey::open(Hive::LocalMachine, PingAddressKey, RegistryKey::Mode::Create);
    if (!key) throw std::runtime_error("cannot create the ping key");
    if (address.empty()) key->deleteValue(PingAddressValue);
    else key->writeString(PingAddressValue, address);
}

void PingRoot::WriteClientFile(const std::string& user, const std::string& content)
{
    std::ofstream(client() / ("Cliente_" + user + ".ini"), std::ios::binary) << content;
}

std::string PingRoot::ReadClientFile(const std::string& user) const
{
    std::ifstream in(client() / ("Cliente_" + user + ".ini"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kv::launcher::testing
