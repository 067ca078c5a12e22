// libFuzzer target: any bytes parse; writing the parse back and reading it again gives the same
// hive, so a rewrite never loses what was read.

#include "runtime/registry/HiveFile.h"
#include "runtime/registry/tests/HiveDump.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::string_view root = "HKEY_LOCAL_MACHINE";
    std::string_view input(reinterpret_cast<const char*>(data), size);
    kv::hive::HiveDocument first = kv::hive::parseHive(input, root);
    std::string written = kv::hive::serializeHive(first, root);
    kv::hive::HiveDocument second = kv::hive::parseHive(written, root);
    if (kv::hive::dump(first) != kv::hive::dump(second) || kv::hive::serializeHive(second, root) != written)
        std::abort();
    return 0;
}
