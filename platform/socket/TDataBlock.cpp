/*
 * Implements the block as a byte vector whose first eight bytes are the header, with the signature
 * at offset 0 and the payload size at offset 4, both little-endian. Reads and writes keep separate
 * positions, which start just after the header. The size field is not kept current during writes;
 * it is written only when Memory or Stream hands the bytes out. InitFromBuffer checks an incoming
 * raw block and copies its payload in.
 */
#include "platform/socket/TDataBlock.h"

#include "platform/socket/SocketErrors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kv {

namespace {

// The largest block whose size the signed 32-bit header field can hold.
constexpr std::size_t kMaxWireSize = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

std::int32_t readInt32(const std::uint8_t* p) noexcept
{
    // The byte order is fixed whatever the host's: bytes 02 DA 00 00 read as 0xDA02.
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

void writeInt32(std::uint8_t* p, std::int32_t value) noexcept
{
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

} // namespace

void CheckBlockHeader(std::int32_t signature, std::int32_t size, std::size_t maxSize)
{
    if (!IsValidSignature(signature) || size < 0 || static_cast<std::size_t>(size) > maxSize)
        throwInvalidDataPacket();
}

// The header starts zeroed, and signature 0 is not valid until SetSignature sets one.
TDataBlock::TDataBlock() : stream_(std::make_shared<BlockStream>(kHeaderSize, 0)) {}

TDataBlock::~TDataBlock()
{
    // After IgnoreStream() the bytes are left intact for whoever took the stream.
    if (ignoreStream_) return;
    // Freed with the block, even where someone still holds it: wiped (volatile stores, so the
    // wipe is not dropped as a dead write), then emptied.
    for (volatile std::uint8_t& byte : *stream_) byte = 0;
    stream_->clear();
}

void TDataBlock::writeSizeField()
{
    // A payload the header cannot describe never reaches the wire.
    if (Size() > kMaxWireSize - kHeaderSize) throw EInterpreterError("Data packet too large");
    writeInt32(stream_->data() + 4, static_cast<std::int32_t>(Size()));
}

std::uint8_t* TDataBlock::Memory()
{
    writeSizeField();
    return stream_->data();
}

void TDataBlock::SetSize(std::size_t size)
{
    // The header stays in place, and new bytes are zero-filled. Both positions are clamped so that
    // a shrink cannot leave them past the end.
    stream_->resize(size + kHeaderSize);
    readPos_ = std::min(readPos_, stream_->size());
    writePos_ = std::min(writePos_, stream_->size());
}

std::shared_ptr<BlockStream> TDataBlock::Stream()
{
    writeSizeField();
    return stream_;
}

std::int32_t TDataBlock::Signature() const noexcept { return readInt32(stream_->data()); }

void TDataBlock::SetSignature(std::int32_t signature) noexcept { writeInt32(stream_->data(), signature); }

void TDataBlock::Clear()
{
    stream_->resize(kHeaderSize);
    // Drops the payload and keeps the signature.
    readPos_ = writePos_ = kHeaderSize;
}

std::size_t TDataBlock::Write(const void* data, std::size_t count)
{
    if (count == 0) return 0;
    // Grows only when the write runs past the end; writing at an earlier position overwrites bytes
    // that are already there.
    if (writePos_ + count > stream_->size()) stream_->resize(writePos_ + count);
    std::memcpy(stream_->data() + writePos_, data, count);
    writePos_ += count;
    return count;
}

std::size_t TDataBlock::Read(void* data, std::size_t count) noexcept
{
    // Short reads are silent: asking for 10 bytes with 4 left copies 4, so the caller must check
    // the count.
    const std::size_t moved = std::min(count, Remaining());
    if (moved != 0) std::memcpy(data, stream_->data() + readPos_, moved);
    readPos_ += moved;
    return moved;
}

std::size_t TDataBlock::Remaining() const noexcept
{
    // Guards against a read position beyond the end after a shrink.
    return readPos_ < stream_->size() ? stream_->size() - readPos_ : 0;
}

std::int32_t TDataBlock::InitFromBuffer(const void* data, std::size_t length, bool checkLength, std::size_t maxSize)
{
    // A raw block must hold at least the whole header.
    if (length < kHeaderSize) throwInvalidDataPacket();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::int32_t signature = readInt32(bytes);
    const std::int32_t sizeField = readInt32(bytes + 4);
    if (!IsValidSignature(signature)) throwInvalidDataPacket();
    const std::size_t payload = length - kHeaderSize;
    // With checkLength, a length of 20 gives a payload of 12, so the size field must read 12.
    if (checkLength && (sizeField < 0 || static_cast<std::size_t>(sizeField) != payload)) throwInvalidDataPacket();
    // The payload limit applies even without checkLength.
    if (payload > maxSize) throwInvalidDataPacket();
    Clear();
    SetSignature(signature);
    Write(bytes + kHeaderSize, payload);
    // Returns the raw size field, which can differ from the payload when checkLength is false.
    return sizeField;
}

} // namespace kv
