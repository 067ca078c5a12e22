// Persisted data that declares more than it holds, or that would build far more in memory than it
// takes on disk, is refused before anything large is allocated; real data of the same shapes, as
// large as a screen or a report ever gets, still opens.

#include "runtime/data/tests/PersistedBytes.h"
#include "runtime/data/tests/TestRecordsets.h"

#include <functional>
#include <string>
#include <vector>

namespace kv::testing {
namespace {

constexpr std::string_view kCorrupt = "Recordset data is truncated or corrupt: ";
constexpr std::string_view kTooLarge = "Recordset data is too large to open: ";

// The message of the ERecordsetFormatError that loading `data` raises; "" when it loads.
std::string refusal(std::string_view data)
{
    try {
        Recordset::FromBytes(data);
    } catch (const ERecordsetFormatError& e) {
        EXPECT_EQ(e.ErrorCode(), adErrInvalidPersistedData);
        return e.Message();
    }
    return {};
}

// A block holding one variant field and one row whose value is the next block, `levels` deep.
void nestedChapters(PersistedBytes& out, int levels)
{
    out.openWithOneField("V", adVariant).varuint(1).u8(0);
    if (levels == 1) {
        out.u8(VT_EMPTY);
        return;
    }
    out.u8(VT_DISPATCH).u8(1);
    nestedChapters(out, levels - 1);
}

std::string nestedChapters(int levels)
{
    PersistedBytes out;
    nestedChapters(out, levels);
    return out.data();
}

// One row whose value is an array of one array ... `levels` deep, around an Empty.
std::string nestedArrays(int levels)
{
    PersistedBytes out;
    out.openWithOneField("V", adVariant).varuint(1).u8(0);
    for (int i = 0; i < levels; ++i) out.array(VT_VARIANT, 1);
    return out.u8(VT_EMPTY).data();
}

// One row holding an array of `count` elements of `elementType`, each saved as one Empty byte.
std::string oneArrayOfEmptyBytes(std::uint16_t elementType, std::uint32_t count)
{
    PersistedBytes out;
    out.openWithOneField("V", adVariant).varuint(1).u8(0).array(elementType, count);
    out.body.append(count, '\0');
    return out.data();
}

TEST(RecordsetLoadLimits, CountsAndLengthsBeyondTheBytesLeftAreRefused)
{
    struct Case { const char* what; std::function<std::string()> data; const char* message; };
    const std::vector<Case> cases = {
        {"row count", [] { return PersistedBytes().openWithOneField("V", adVariant).varuint(1ull << 40).data(); },
         "row count is larger than the data"},
        {"field count", [] { return PersistedBytes().u8(1).varuint(1ull << 32).data(); },
         "field count is larger than the data"},
        {"text length",
         [] {
             PersistedBytes out;
             return out.openWithOneField("T", adVarWChar).varuint(1).u8(0).u8(VT_BSTR).varuint(1ull << 62).data();
         },
         "text value runs past the end of the data"},
        // Each element of an array of integers takes a tag and four bytes, so a byte each is not enough.
        {"integer array", [] { return oneArrayOfEmptyBytes(VT_I4, 1000); }, "an array is larger than the data"},
        {"array dimensions",
         [] {
             PersistedBytes out;
             out.openWithOneField("V", adVariant).varuint(1).u8(0).u8(0x40).u16(VT_VARIANT).u8(2);
             return out.i32(0).u32(0x10000).i32(0).u32(0x10000).u8(VT_EMPTY).data();
         },
         "an array is larger than the data"},
        {"nested arrays", [] { return nestedArrays(65); }, "values nest too deep"},
        {"nested chapters", [] { return nestedChapters(65); }, "chapters nest too deep"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.data()), std::string(kCorrupt) + c.message) << c.what;
    EXPECT_EQ(refusal(nestedArrays(64)), "");
    EXPECT_EQ(refusal(nestedChapters(64)), "");
}

// A closed recordset with no fields is five bytes in the data and a whole recordset object in
// memory: a few hundred kilobytes of them would build far more than data of that size may.
TEST(RecordsetLoadLimits, DataThatWouldBuildFarMoreThanItsSizeIsRefused)
{
    constexpr std::uint32_t kObjects = 200000;
    PersistedBytes out;
    out.openWithOneField("V", adVariant).varuint(1).u8(0).array(VT_VARIANT, kObjects);
    for (std::uint32_t i = 0; i < kObjects; ++i) out.u8(VT_DISPATCH).u8(1).u8(0).varuint(0).varuint(0);
    const std::string message = refusal(out.data());
    EXPECT_TRUE(message.starts_with(kTooLarge)) << message;
}

// One row holding an array of 45 million Empty values: 45 MB of data, over a gigabyte of variants.
TEST(RecordsetLoadLimits, NoLoadBuildsMoreThanTheCeilingWhateverTheDataSize)
{
    EXPECT_EQ(refusal(oneArrayOfEmptyBytes(VT_VARIANT, 45'000'000)),
              std::string(kTooLarge) + "it would take more than 1024 MiB of memory, the most that data of this "
                                       "size may build");
    EXPECT_EQ(refusal(oneArrayOfEmptyBytes(VT_VARIANT, 100'000)), "");
}

// The shapes that build the most per byte in real use: rows of Nulls, and parent rows whose
// chapters came back without rows.
TEST(RecordsetLoadLimits, LargeRealDataOfTheDensestShapesStillOpens)
{
    auto nulls = Recordset::Create();
    for (int f = 0; f < 30; ++f) nulls->Fields().Append("F" + std::to_string(f), adInteger, 0, kNullable);
    nulls->Open();
    const std::vector<Variant> row(30, Variant::null());
    for (int r = 0; r < 40000; ++r) nulls->LoadRow(row);
    EXPECT_EQ(Recordset::FromBytes(nulls->SaveToBytes())->RecordCount(), 40000);

    auto parents = Recordset::Create();
    parents->Fields().Append("Id", adInteger, 0, adFldUpdatable);
    parents->Fields().Append("Hijos", adChapter, 0, adFldIsChapter);
    parents->Open();
    for (int r = 0; r < 20000; ++r) {
        auto child = Recordset::Create();
        child->Fields().Append("Id", adInteger, 0, adFldUpdatable);
        child->Fields().Append("Padre", adInteger, 0, adFldUpdatable);
        child->Fields().Append("Nombre", adVarWChar, 40, kNullable);
        child->Open();
        parents->LoadRow({Variant(r), Variant(ObjectRef(child))});
    }
    EXPECT_EQ(Recordset::FromBytes(parents->SaveToBytes())->RecordCount(), 20000);
}

} // namespace
} // namespace kv::testing
