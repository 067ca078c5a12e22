#pragma once
// What the decoder must do with any bytes, shared by the fuzz target and the test that replays
// its corpus: read the payload's variants until it ends or is refused with EInvalidDataPacket or
// EInterpreterError; whatever was read writes back to bytes that read and write the same again.

#include "platform/socket/SocketErrors.h"
#include "platform/socket/TDataDispatch.h"
#include "platform/socket/VariantCodec.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv::testing {

// Proxies that write back as the index they came with, so the bytes can be compared.
class IndexEcho : public IObjectTransfer {
public:
    std::int32_t KeepObject(const Variant& object) override
    {
        auto proxy = object.objectAs<TDataDispatch>();
        return proxy ? proxy->ObjectIndex() : -1;
    }
    Variant ProxyFor(std::int32_t index) override
    {
        return Variant::dispatch(std::make_shared<TDataDispatch>(nullptr, index));
    }
};

inline std::string payloadOf(IBlockData& block)
{
    const std::uint8_t* memory = block.Memory();
    return std::string(reinterpret_cast<const char*>(memory) + block.BytesReserved(), block.Size());
}

// The values of a payload; nullopt when the decoder refused it (`refusal` gets the message).
inline std::optional<std::vector<Variant>> decodeAll(std::string_view payload, IObjectTransfer& objects,
                                                     std::string* refusal = nullptr)
{
    TDataBlock block;
    block.Write(payload.data(), payload.size());
    std::vector<Variant> values;
    try {
        while (block.Remaining() > 0) values.push_back(ReadVariant(block, &objects));
    } catch (const EInvalidDataPacket& e) {
        if (refusal) *refusal = e.Message();
        return std::nullopt;
    } catch (const EInterpreterError& e) {
        if (refusal) *refusal = e.Message();
        return std::nullopt;
    }
    return values;
}

inline std::string encodeAll(const std::vector<Variant>& values, IObjectTransfer& objects)
{
    TDataBlock block;
    for (const Variant& value : values) WriteVariant(block, value, &objects);
    return payloadOf(block);
}

// False when what was decoded does not write back to stable bytes.
inline bool roundTripsStably(const std::vector<Variant>& values)
{
    IndexEcho objects;
    const std::string first = encodeAll(values, objects);
    const auto again = decodeAll(first, objects);
    return again && encodeAll(*again, objects) == first;
}

} // namespace kv::testing
