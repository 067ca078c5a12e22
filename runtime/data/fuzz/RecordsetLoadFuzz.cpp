// libFuzzer target for the persisted recordset reader. The input is a body; the target puts the
// envelope (magic, version, length, checksum) around it, so the fuzzer spends its time in the body
// reader instead of on the checksum. Any body either opens a whole recordset or raises
// ERecordsetFormatError, and what opens saves, opens again and saves to the same bytes.
// Run with a memory limit well under what one load may build from such small inputs, e.g.
//   runtime_data_fuzz -max_len=65536 -rss_limit_mb=512 -malloc_limit_mb=64 corpus/ \
//       runtime/data/tests/data/fuzz
// (at most 16 MiB + 64 bytes per input byte may be built: 20 MiB for 64 KiB), so an allocation
// the reader did not charge to its budget shows up as a crash.

#include "runtime/data/Recordset.h"
#include "runtime/data/RecordsetErrors.h"
#include "runtime/data/tests/PersistedBytes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv::testing::PersistedBytes bytes;
    bytes.body.assign(reinterpret_cast<const char*>(data), size);
    kv::RecordsetRef rs;
    try {
        rs = kv::Recordset::FromBytes(bytes.data());
    } catch (const kv::ERecordsetFormatError&) {
        return 0;
    }
    const std::string saved = rs->SaveToBytes();
    if (kv::Recordset::FromBytes(saved)->SaveToBytes() != saved) std::abort();
    return 0;
}
