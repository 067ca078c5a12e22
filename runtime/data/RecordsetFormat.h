#pragma once
// The persisted form of a recordset (runtime/data/README.md describes it byte by byte): an envelope
// with magic, version, body length and CRC-32, and a body holding the field definitions, the
// properties and the rows with their status, current and original values; chapters nest a child
// recordset's body inside a value. Reading checks every length against what is left, caps every
// count, and either yields a whole recordset or raises ERecordsetFormatError.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kv {
class Recordset;
}

namespace kv::data_detail {

class RecordsetStore;
class CursorView;

struct RecordsetFormat {
    static constexpr char kMagic[4] = {'K', 'V', 'R', 'S'};
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 20;
    static constexpr int kMaxDepth = 64;   // nested chapters and arrays

    static std::string save(const Recordset& recordset);
    // Fills the closed `recordset` (its MaxRecords caps the top-level rows) and opens it.
    static void load(Recordset& recordset, std::string_view bytes);

    // The recordset's insides, for the body writer and reader (the recordset's friend is this class).
    static const RecordsetStore& storeOf(const Recordset& recordset);
    static const CursorView* cursorOf(const Recordset& recordset);
    static std::int32_t maxRecordsOf(const Recordset& recordset);
    // Makes `store` the recordset's rows, opened (positioned on the first row) or closed.
    static void install(Recordset& recordset, std::shared_ptr<RecordsetStore> store, bool open);
};

} // namespace kv::data_detail
