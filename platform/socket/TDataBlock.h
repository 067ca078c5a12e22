#pragma once
// One block of the socket protocol: an 8-byte header (signature, payload size; 32-bit
// little-endian integers) and a payload of encoded variants. The signature's bits 8-15 say
// request (0xDA) or reply (0xDB), bits 0-7 the action; bits 16-31 are ignored. Blocks are shared
// between the interpreter and the transport, so they live behind a shared pointer.
//
// The block frees its stream when it goes away, wiping the bytes first (they may carry log-on
// data), even where someone still holds the stream; IgnoreStream() hands the stream on instead.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

inline constexpr std::int32_t CallSig = 0xDA00;     // a request
inline constexpr std::int32_t ResultSig = 0xDB00;   // a reply
inline constexpr std::int32_t asMask = 0xFF;
inline constexpr std::int32_t asError = 0x01;
inline constexpr std::int32_t asInvoke = 0x02;
inline constexpr std::int32_t asGetID = 0x03;
inline constexpr std::int32_t asCreateObject = 0x04;
inline constexpr std::int32_t asFreeObject = 0x05;
inline constexpr std::int32_t asGetServers = 0x10;
inline constexpr std::int32_t asGetAppServers = 0x12;

// Largest payload a block read from outside may have, unless the connection sets another.
inline constexpr std::size_t kDefaultMaxBlockSize = std::size_t(16) << 20;

// Bits 8-15 hold 0xDA or 0xDB.
constexpr bool IsValidSignature(std::int32_t sig) noexcept
{
    return (sig & 0xFF00) == CallSig || (sig & 0xFF00) == ResultSig;
}
constexpr bool IsReplySignature(std::int32_t sig) noexcept { return (sig & ResultSig) == ResultSig; }

// The header of a block about to be read from outside: raises EInvalidDataPacket for a bad
// signature, a negative size or one above `maxSize`. A transport calls it before allocating.
void CheckBlockHeader(std::int32_t signature, std::int32_t size, std::size_t maxSize = kDefaultMaxBlockSize);

using BlockStream = std::vector<std::uint8_t>;

class IBlockData {
public:
    virtual ~IBlockData() = default;

    virtual std::size_t BytesReserved() const noexcept = 0;   // the header: 8
    // Writes the payload size into the header; the block's first byte (header, then payload).
    virtual std::uint8_t* Memory() = 0;
    virtual std::size_t Size() const noexcept = 0;            // the payload size
    virtual void SetSize(std::size_t size) = 0;
    // Writes the payload size into the header and hands out the whole block's bytes.
    virtual std::shared_ptr<BlockStream> Stream() = 0;
    virtual std::int32_t Signature() const noexcept = 0;
    virtual void SetSignature(std::int32_t signature) noexcept = 0;
    // Empty payload; both positions back to the payload's start.
    virtual void Clear() = 0;
    // At the write (read) position, advancing it; the count of bytes moved.
    virtual std::size_t Write(const void* data, std::size_t count) = 0;
    virtual std::size_t Read(void* data, std::size_t count) noexcept = 0;
    virtual void IgnoreStream() noexcept = 0;
    // Takes a raw block of `length` bytes (header and payload) and returns its size field. With
    // `checkLength` the size field must equal length - 8; without it the payload is the rest.
    // EInvalidDataPacket for fewer than 8 bytes, a bad signature, a size mismatch or a payload
    // above `maxSize`.
    virtual std::int32_t InitFromBuffer(const void* data, std::size_t length, bool checkLength,
                                       std::size_t maxSize = kDefaultMaxBlockSize) = 0;

    // Bytes between the read position and the payload's end.
    virtual std::size_t Remaining() const noexcept = 0;
};

using DataBlockRef = std::shared_ptr<IBlockData>;

class TDataBlock : public IBlockData {
public:
    static constexpr std::size_t kHeaderSize = 8;

    TDataBlock();
    ~TDataBlock() override;
    TDataBlock(const TDataBlock&) = delete;
    TDataBlock& operator=(const TDataBlock&) = delete;

    static DataBlockRef Create() { return std::make_shared<TDataBlock>(); }

    std::size_t BytesReserved() const noexcept override { return kHeaderSize; }
    std::uint8_t* Memory() override;
    std::size_t Size() const noexcept override { return stream_->size() - kHeaderSize; }
    void SetSize(std::size_t size) override;
    std::shared_ptr<BlockStream> Stream() override;
    std::int32_t Signature() const noexcept override;
    void SetSignature(std::int32_t signature) noexcept override;
    void Clear() override;
    std::size_t Write(const void* data, std::size_t count) override;
    std::size_t Read(void* data, std::size_t count) noexcept override;
    void IgnoreStream() noexcept override { ignoreStream_ = true; }
    std::int32_t InitFromBuffer(const void* data, std::size_t length, bool checkLength,
                               std::size_t maxSize = kDefaultMaxBlockSize) override;
    std::size_t Remaining() const noexcept override;

private:
    void writeSizeField();

    std::shared_ptr<BlockStream> stream_;
    std::size_t readPos_ = kHeaderSize;
    std::size_t writePos_ = kHeaderSize;
    bool ignoreStream_ = false;
};

} // namespace kv
