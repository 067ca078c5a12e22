#pragma once
// What reading persisted recordset data may build in memory. The persisted form is compact where
// memory is not: an Empty value is one byte on disk and a whole variant in memory, a chapter with no
// rows is a few bytes on disk and a recordset object in memory. Without a limit a few hundred
// kilobytes of compressed text could ask for gigabytes, so the reader estimates what each part will
// take and charges it here before building it; past the limit the load stops with
// ERecordsetFormatError and nothing of it stays.
//
// The limit grows with the data read and has a ceiling:
//   min(kMaxLoadMemory, kLoadMemoryFloor + kLoadMemoryPerByte * bytes)
// - Real data builds from about 2 bytes (long texts) to about 25 bytes per byte read: rows of
//   Nulls build 24 (a one-byte value becomes a 24-byte variant), parent rows with empty chapters
//   about 15. 64 leaves a wide margin over the densest of them.
// - The floor lets small data build its fixed parts (one recordset object is worth more than a
//   short input).
// - The ceiling, 1 GiB, is about a million rows of forty fields: far more than a screen, a report or
//   an answer on the socket carries, and still a loss a server process survives when one request
//   is hostile.

#include <cstddef>

namespace kv::data_detail {

inline constexpr std::size_t kMaxLoadMemory = std::size_t(1) << 30;
inline constexpr std::size_t kLoadMemoryFloor = std::size_t(16) << 20;
inline constexpr std::size_t kLoadMemoryPerByte = 64;

class RecordsetLoadBudget {
public:
    explicit RecordsetLoadBudget(std::size_t inputBytes) noexcept : limit_(limitFor(inputBytes)) {}

    static std::size_t limitFor(std::size_t inputBytes) noexcept;

    // Counts `bytes` more; ERecordsetFormatError when the total passes the limit.
    void charge(std::size_t bytes);
    // `count` items of `each` bytes, without overflowing on a hostile count.
    void charge(std::size_t count, std::size_t each);

    std::size_t used() const noexcept { return used_; }
    std::size_t limit() const noexcept { return limit_; }

private:
    [[noreturn]] void exceeded() const;

    std::size_t limit_;
    std::size_t used_ = 0;
};

} // namespace kv::data_detail
