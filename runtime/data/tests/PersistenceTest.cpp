// Saving and opening recordsets: pending inserts, changes and deletions, original values and
// nested chapters survive a round trip; truncated, corrupt or foreign data is refused with
// ERecordsetFormatError, never read past its end, and never half-opened.

#include "runtime/data/tests/TestRecordsets.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace kv::testing {
namespace {

// Builds a child recordset with `parent` rows keyed parent*10+k, so parent 2 gives keys 21 and 22.
// For parent 2 only, the first row gets a committed change and the second is deleted, so that
// chapter carries a pending batch of its own.
RecordsetRef children(int parent)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("K", adInteger, 0, adFldUpdatable);
    rs->Fields().Append("V", adVarChar, 20, kNullable);
    rs->Open();
    for (int k = 1; k <= parent; ++k) rs->LoadRow({Variant(parent * 10 + k), Variant("v" + std::to_string(k))});
    rs->MoveFirst();
    if (parent == 2) {
        rs->setValue("V", Variant("changed"));   // a pending change inside a chapter
        rs->Update();
        rs->MoveNext();
        rs->Delete();
    }
    return rs;
}

// Parent rows with a chapter each, a variant column, a currency and a date, and every kind of
// pending change: row 1 unchanged, row 2 modified, row 3 deleted, row 4 new.
RecordsetRef hierarchy()
{
    auto rs = Recordset::Create();
    FieldDef id;
    id.name = "Id";
    id.type = adInteger;
    id.attributes = adFldUpdatable | adFldKeyColumn;
    id.properties.append("ISAUTOINCREMENT", Variant(true));
    id.properties.append("BaseTableName", Variant("Padre"));
    rs->Fields().Append(id);
    rs->Fields().Append("Name", adVarWChar, 40, kNullable);
    rs->Fields().Append("Price", adCurrency, 0, kNullable);
    rs->Fields().Append("Stamp", adDBTimeStamp, 0, kNullable);
    rs->Fields().Append("Data", adVariant, 0, kNullable);
    rs->Fields().Append("Kids", adChapter, 0, adFldIsChapter);
    // Sets the precision of field 2 (Price) through its definition after Append and before Open,
    // since an open recordset refuses definition changes.
    rs->Fields().DefinitionForUpdate(2).precision = 19;
    rs->Properties().set("Unique Table", Variant("Padre"));
    rs->Open();
    for (int i = 1; i <= 3; ++i)
        rs->LoadRow({Variant(i), Variant("Fila " + std::to_string(i) + " ñ"), Variant(Currency::fromRaw(12345 * i)),
                     Variant::fromDate(EncodeDateTime(2024, 2, i, 10, 30, 0, 0)), Variant::null(),
                     Variant(children(i))});
    // Row 2 is edited and committed with Update, yet the change stays pending in the batch. The
    // row keeps both its new and its original values, as the CancelBatch check in the round-trip
    // test relies on.
    rs->setAbsolutePosition(2);
    rs->setValue("Name", Variant("cambiado"));
    rs->setValue("Data", VarArrayOf({Variant(1), Variant("x"), Variant::null()}));
    rs->Update();
    rs->MoveNext();
    rs->Delete();
    // AddNew appends row 4 with only Id and Data set. Data holds a Decimal, a type no other row of
    // the variant column has.
    rs->AddNew();
    rs->setValue("Id", Variant(4));
    rs->setValue("Data", Variant(Decimal::fromParts(5, 0, 0, 3, true)));
    rs->Update();
    return rs;
}

// Everything a reader can see of a recordset, chapters included, as text.
std::string dump(Recordset& rs)
{
    // Writes one line per field definition with its attributes and named properties, then the
    // recordset properties. It then walks the rows twice: with no filter, and under
    // adFilterPendingRecords, so pending rows, deleted ones included, are listed too. Each value
    // is written with its original value, arrays add every element in flat order, and chapters
    // recurse into a nested dump. The filter is reset at the end, and the cursor is left wherever
    // the walk stopped.
    std::string out;
    for (int i = 0; i < rs.Fields().Count(); ++i) {
        const FieldDef& f = rs.Fields()[i].Definition();
        out += f.name + "|" + std::to_string(f.type) + "|" + std::to_string(f.definedSize) + "|" +
               std::to_string(f.precision) + "|" + std::to_string(f.numericScale) + "|" + std::to_string(f.attributes);
        for (const auto& p : f.properties.items()) out += "|" + p.name + "=" + VarDescribe(p.value);
        out += "\n";
    }
    for (const auto& p : rs.Properties().items()) out += "prop " + p.name + "=" + VarDescribe(p.value) + "\n";
    for (int group : {adFilterNone, adFilterPendingRecords}) {
        rs.setFilter(Variant(group));
        out += "group " + std::to_string(group) + " count " + std::to_string(rs.RecordCount()) + "\n";
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            out += "status " + std::to_string(rs.Status());
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                const Variant v = rs.Fields()[i].Value();
                if (auto child = VarToRecordsetRef(v)) {
                    out += " {" + dump(*child) + "}";
                    continue;
                }
                out += " " + VarDescribe(v) + "/" + VarDescribe(rs.Fields()[i].OriginalValue());
                if (v.isArray())
                    for (std::size_t k = 0; k < v.array().elementCount(); ++k) out += "," + VarDescribe(v.array().getFlat(k));
            }
            out += "\n";
        }
    }
    rs.setFilter(adFilterNone);
    return out;
}

// The envelope is 20 bytes: 4 magic, 4 version, 8 body size, then the CRC-32 at offset 16. This
// recomputes the CRC over everything after byte 20 and writes it back, so altered bodies pass the
// checksum and reach the body reader.
void fixChecksum(std::string& bytes)
{
    const auto crc = static_cast<std::uint32_t>(
        crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.data() + 20), bytes.size() - 20));
    std::memcpy(bytes.data() + 16, &crc, 4);
}

// Loads into a recordset that already has a field defined. On refusal the code must be
// adErrInvalidPersistedData, and the target must still be closed with its one field, so a failed
// load leaves nothing half-built. Returns false when the bytes load.
bool rejected(std::string_view bytes)
{
    auto rs = Recordset::Create();
    rs->Fields().Append("Left", adInteger);   // must stay as it was when the data is refused
    try {
        rs->LoadFromBytes(bytes);
    } catch (const ERecordsetFormatError& e) {
        EXPECT_EQ(e.ErrorCode(), adErrInvalidPersistedData);
        EXPECT_EQ(rs->State(), adStateClosed);
        EXPECT_EQ(rs->Fields().Count(), 1);
        return true;
    }
    return false;
}

// The dump after reopening must equal the dump before saving, and saving the copy must give
// identical bytes. CancelBatch on the copy then shows the pending states came through and not just
// the current values. The deleted row 3 returns, the new row 4 goes, and row 2's name reverts.
TEST(RecordsetPersistence, PendingChangesOriginalValuesAndChaptersRoundTrip)
{
    auto rs = hierarchy();
    const std::string before = dump(*rs);
    const std::string bytes = rs->SaveToBytes();
    ASSERT_EQ(bytes.substr(0, 4), "KVRS");
    auto back = Recordset::FromBytes(bytes);
    EXPECT_EQ(dump(*back), before);
    EXPECT_EQ(back->SaveToBytes(), bytes);   // saving again gives the same bytes

    // The pending rows are pending in the copy: cancelling restores the originals there too.
    back->CancelBatch();
    EXPECT_EQ(ids(*back), (std::vector<int>{1, 2, 3}));
    moveToId(*back, 2);
    EXPECT_EQ(back->Value("Name"), Variant("Fila 2 ñ"));
    auto kids = VarToRecordsetRef(back->Value("Kids"));
    ASSERT_NE(kids, nullptr);
    kids->setFilter(adFilterPendingRecords);
    EXPECT_EQ(kids->RecordCount(), 2);   // the child's own batch travelled with it
}

// SaveToBytes writes only the rows the filter admits, plus the deleted row 2, which is kept as a
// pending deletion though never visible. Saving under adFilterPendingRecords writes just that
// deletion, so the copy has one pending record and no visible rows.
TEST(RecordsetPersistence, SaveWritesTheRowsTheFilterAdmits)
{
    auto rs = people();
    moveToId(*rs, 2);
    rs->Delete();
    rs->setFilter("Id >= 2 AND Id <= 4");
    auto back = Recordset::FromBytes(rs->SaveToBytes());
    EXPECT_EQ(ids(*back), (std::vector<int>{3, 4}));
    back->setFilter(adFilterPendingRecords);
    EXPECT_EQ(back->RecordCount(), 1);   // the deletion of row 2 is kept

    rs->setFilter(adFilterPendingRecords);
    back = Recordset::FromBytes(rs->SaveToBytes());
    back->setFilter(adFilterPendingRecords);
    EXPECT_EQ(back->RecordCount(), 1);
    back->setFilter(adFilterNone);
    EXPECT_EQ(back->RecordCount(), 0);
}

TEST(RecordsetPersistence, VariantValuesKeepTheirTypes)
{
    // Two dimensions with bounds 1..2 and -1..1, so a lower bound other than 0 and corner elements
    // of different types must survive.
    SafeArray matrix(VT_VARIANT, {{1, 2}, {-1, 1}});
    matrix.put({1, -1}, Variant(std::int64_t(-5)));
    matrix.put({2, 1}, Variant("esquina"));
    const std::vector<Variant> values{
        Variant(), Variant::null(), Variant(std::int8_t(-3)), Variant(std::uint8_t(250)), Variant(std::int16_t(-300)),
        Variant(std::uint16_t(60000)), Variant(-70000), Variant(4000000000u), Variant(std::int64_t(-1) << 40),
        Variant(~std::uint64_t(0)), Variant(1.5f), Variant(-2.25), Variant(Currency::fromRaw(-99)),
        Variant::fromDate(45000.75), Variant(true), Variant(false), Variant::error(E_FAIL), Variant(""),
        Variant(std::string("nul\0byte", 8)), Variant(Decimal::fromParts(1, 2, 3, 28, true)), Variant::bytes(std::string_view("\x00\xFF", 2)),
        Variant(matrix), VarArrayOf({VarArrayOf({Variant(1)}), Variant("in")}), Variant(children(1)),
        Variant::unknown(nullptr),
    };
    auto rs = Recordset::Create();
    rs->Fields().Append("V", adVariant, 0, kNullable);
    rs->Open();
    for (const auto& v : values) rs->LoadRow({v});
    auto back = Recordset::FromBytes(rs->SaveToBytes());
    ASSERT_EQ(back->RecordCount(), static_cast<std::int32_t>(values.size()));
    back->MoveFirst();
    // Every value must come back with the same Variant type. Scalars must also describe the same,
    // arrays keep their bounds and their first and last elements, and a recordset value keeps its
    // whole dump. Other objects, here a null unknown, are checked by type only.
    for (const auto& v : values) {
        const Variant got = back->Value("V");
        EXPECT_EQ(got.type(), v.type()) << v;
        if (v.isArray()) {
            EXPECT_EQ(got.array().bounds(), v.array().bounds());
            EXPECT_EQ(VarDescribe(got.array().getFlat(0)), VarDescribe(v.array().getFlat(0)));
            EXPECT_EQ(VarDescribe(got.array().getFlat(got.array().elementCount() - 1)),
                      VarDescribe(v.array().getFlat(v.array().elementCount() - 1)));
        } else if (auto child = VarToRecordsetRef(v)) {
            EXPECT_EQ(dump(*VarToRecordsetRef(got)), dump(*child));
        } else if (!v.isObject()) {
            EXPECT_EQ(VarDescribe(got), VarDescribe(v));
        }
        back->MoveNext();
    }
}

// Reading keeps every byte's meaning: data read back saves to the very bytes it was read from,
// arrays of several dimensions (first index fastest) and nested arrays included.
TEST(RecordsetPersistence, ReopenedDataSavesToTheSameBytes)
{
    // The cube has 3 x 2 x 2 = 12 elements with lower bounds 0, -1 and 5. Every third flat index
    // holds a nested array and the rest hold integers, so both element order and nesting shape the
    // bytes. The VT_I2 array stores typed elements rather than variants.
    SafeArray cube(VT_VARIANT, {{0, 2}, {-1, 0}, {5, 6}});
    for (std::size_t i = 0; i < cube.elementCount(); ++i)
        cube.putFlat(i, i % 3 == 0 ? VarArrayOf({Variant(int(i)), Variant("n" + std::to_string(i))}) : Variant(int(i)));
    SafeArray shorts(VT_I2, {{1, 4}});
    for (std::size_t i = 0; i < shorts.elementCount(); ++i) shorts.putFlat(i, Variant(std::int16_t(-7 * int(i))));
    auto arrays = Recordset::Create();
    arrays->Fields().Append("V", adVariant, 0, kNullable);
    arrays->Open();
    arrays->LoadRow({Variant(cube)});
    arrays->LoadRow({Variant(shorts)});
    for (const RecordsetRef& rs : {hierarchy(), arrays}) {
        const std::string bytes = rs->SaveToBytes();
        EXPECT_EQ(Recordset::FromBytes(bytes)->SaveToBytes(), bytes);
    }
}

// Saving refuses objects it cannot represent. A plain Object subclass and a recordset that
// contains itself both raise adErrInvalidArgument instead of recursing without end.
TEST(RecordsetPersistence, ObjectsOtherThanRecordsetsCannotBeSaved)
{
    struct Other : Object {
        std::string className() const override { return "Other"; }
    };
    auto rs = Recordset::Create();
    rs->Fields().Append("V", adVariant);
    rs->Open();
    rs->LoadRow({Variant(ObjectRef(std::make_shared<Other>()))});
    EXPECT_EQ(oleErrorOf([&] { rs->SaveToBytes(); }), adErrInvalidArgument);

    auto self = Recordset::Create();   // a recordset that holds itself nests without end
    self->Fields().Append("V", adVariant);
    self->Open();
    self->LoadRow({Variant(self)});
    EXPECT_EQ(oleErrorOf([&] { self->SaveToBytes(); }), adErrInvalidArgument);
    self->Close();   // breaks the cycle
}

// Every prefix of the saved bytes, from empty up to one byte short, must be refused, and so must
// the full bytes with one extra byte. The second loop rewrites the size at offset 8 and the
// checksum to match each cut, so refusal has to come from the body reader.
TEST(RecordsetPersistence, EveryTruncationIsRefused)
{
    const std::string bytes = hierarchy()->SaveToBytes();
    for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_TRUE(rejected(std::string_view(bytes).substr(0, n))) << n;
    EXPECT_TRUE(rejected(bytes + '\0'));
    // Truncated bodies that carry a matching length and checksum are refused by the body reader.
    for (std::size_t n = 20; n < bytes.size(); ++n) {
        std::string cut = bytes.substr(0, n);
        const std::uint64_t size = n - 20;
        std::memcpy(cut.data() + 8, &size, 8);
        fixChecksum(cut);
        EXPECT_TRUE(rejected(cut)) << n;
    }
}

// XOR with 0x5A changes each byte it touches, so every single-byte change, whether in the envelope
// or the body, must be refused.
TEST(RecordsetPersistence, EveryChangedByteIsRefused)
{
    const std::string bytes = hierarchy()->SaveToBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string bad = bytes;
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
        EXPECT_TRUE(rejected(bad)) << i;
    }
}

// The fixed seed makes every run repeat the same 4000 rounds. Each round changes 1 to 4 body bytes
// and fixes the checksum, so the body reader sees the damage. Bodies that still load must survive
// dump and a fresh save, and at least one round must be refused.
TEST(RecordsetPersistence, CorruptBodiesWithAValidChecksumNeverCrash)
{
    const std::string bytes = hierarchy()->SaveToBytes();
    std::mt19937 random(20240611);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bad = bytes;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c)
            bad[20 + random() % (bad.size() - 20)] = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
        fixChecksum(bad);
        try {
            auto rs = Recordset::FromBytes(bad);
            dump(*rs);   // whatever was accepted can be walked and saved again
            rs->SaveToBytes();
        } catch (const ERecordsetFormatError&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

// Changing byte 0 breaks the magic, byte 4 makes the version 2, and byte 6 sets a bit further into
// the four bytes after the magic. Each change gets its own message under the truncated-or-corrupt
// prefix.
TEST(RecordsetPersistence, ForeignOrNewerDataIsRefusedWithAClearMessage)
{
    std::string bytes = people()->SaveToBytes();
    struct Case { std::size_t offset; char value; const char* message; };
    for (const Case& c : {Case{0, 'X', "it is not recordset data"}, Case{4, 2, "version 2 is not supported"},
                          Case{6, 1, "the header flags are unknown"}}) {
        std::string bad = bytes;
        bad[c.offset] = c.value;
        try {
            Recordset::FromBytes(bad);
            ADD_FAILURE() << c.message;
        } catch (const ERecordsetFormatError& e) {
            EXPECT_EQ(e.Message(), std::string("Recordset data is truncated or corrupt: ") + c.message);
        }
    }
}

// MaxRecords set before loading stops after four of the six rows. The loaded recordset is then
// open, so a second LoadFromBytes raises adErrObjectOpen rather than a format error for its empty
// input.
TEST(RecordsetPersistence, MaxRecordsCapsTheRowsOpened)
{
    auto rs = Recordset::Create();
    rs->setMaxRecords(4);
    rs->LoadFromBytes(people()->SaveToBytes());
    EXPECT_EQ(ids(*rs), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(oleErrorOf([&] { rs->LoadFromBytes(""); }), adErrObjectOpen);
}

// mkdtemp replaces the XXXXXX in pattern with a fresh folder name. Saving twice to one path must
// replace the file and leave only that file in the folder. A missing file raises EFOpenError, and
// a path under missing folders raises EFCreateError.
TEST(RecordsetPersistence, FilesAreWrittenWholeAndReadBack)
{
    char pattern[] = "/tmp/kv-recordset-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const auto file = folder / "people.rs";
    auto rs = people();
    rs->SaveToFile(file);
    rs->SaveToFile(file);   // replaces the old file
    EXPECT_EQ(ids(*Recordset::FromFile(file)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);   // no temporary left
    EXPECT_THROW(Recordset::FromFile(folder / "missing.rs"), EFOpenError);
    EXPECT_THROW(rs->SaveToFile(folder / "no" / "such" / "folder.rs"), EFCreateError);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kv::testing
