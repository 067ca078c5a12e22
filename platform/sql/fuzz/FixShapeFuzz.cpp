// The rewriter never throws and never hangs; every placeholder it puts in is filled; a text that
// is not a SHAPE command comes back from a second pass unchanged.

#include "platform/sql/TFixAdoShape.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string once = kv::sql::TFixAdoShape::FixShape(text);
    if (text.find("<<%") == std::string::npos && once.find("<<%") != std::string::npos) __builtin_trap();
    if (!once.empty() && once.find("SHAPE") == std::string::npos) {
        if (kv::sql::TFixAdoShape::FixShape(once) != once) __builtin_trap();
    }
    return 0;
}
