// Date-time fields: periods, hour counts past 24, the database's date range, the edit format, and
// the errors with their codes, texts and "~" arguments, after which the field keeps its value.

#include "platform/dataset/tests/FieldFixture.h"

#include "runtime/dataset/DataLink.h"
#include "runtime/dataset/DataSetErrors.h"
#include "runtime/dataset/DataSource.h"

namespace kv::testing {
namespace {

// Each case sets this first, and a refused text must leave it in place.
constexpr TDateTime kBefore = 45000.25;   // the value each case starts from

class DateTimeField : public ::testing::Test {
protected:
    void SetUp() override { formatSettings() = FormatSettings(); }   // dd/mm/yyyy, '/' and ':'
    // Also reset afterwards, so a test that changes the thread's settings does not affect later
    // tests.
    void TearDown() override { formatSettings() = FormatSettings(); }
};

TEST_F(DateTimeField, TypedTextsAreStoredOrRefusedWithTheirCodes)
{
    struct Case {
        const char* displayFormat;
        bool allowAnyTime;
        const char* typed;
        TDateTime stored;   // when no error
        int code;           // 0: accepted
        const char* message;
        const char* value;
    };
    // A period typed as mm/yyyy is stored as the first day of that month.
    const TDateTime march2024 = EncodeDate(2024, 3, 1);
    // With AllowAnyTime an hour count past 24 becomes whole days: 36:30 is 1 day plus 12:30, and
    // 240:00 is 10 days. MinDate and MaxDate are the first and last accepted days, so 12:00 on
    // 31/12/9999 is out of range. The error's value joins the word for the kind of date and the
    // typed text with "~".
    const std::vector<Case> cases = {
        {"mm/yyyy", false, "03/2024", march2024, 0, "", ""},
        {"mm/yyyy", false, "13/2024", 0, 1301, "El formato del período ingresado es invalido.", "del período"},
        {"mm/yyyy", false, "marzo", 0, 1301, "El formato del período ingresado es invalido.", "del período"},
        {"mm/yyyy", false, "12/1752", 0, 1270, "La fecha está fuera del rango admitido por la base de datos.", ""},
        {"hh:nn", true, "36:30", 1 + EncodeTime(12, 30, 0, 0), 0, "", ""},
        {"hh:nn", true, "07:05", EncodeTime(7, 5, 0, 0), 0, "", ""},
        {"hh:nn", true, "240:00", 10, 0, "", ""},
        {"hh:nn", true, "ab:30", 0, 1301, "El formato de hora ingresado es invalido.", "de hora"},
        {"hh:nn", true, "36", 0, 1301, "El formato de hora ingresado es invalido.", "de hora"},
        {"hh:nn", true, "36:75", 0, 1301, "El formato de hora ingresado es invalido.", "de hora"},
        {"dd/mm/yyyy", false, "31/12/1752", 0, 1270, "La fecha está fuera del rango admitido por la base de datos.", ""},
        {"dd/mm/yyyy", false, "01/01/1753", TDateTimeFieldBr::MinDate, 0, "", ""},
        {"dd/mm/yyyy hh:nn", false, "31/12/9999", TDateTimeFieldBr::MaxDate, 0, "", ""},
        {"dd/mm/yyyy hh:nn", false, "31/12/9999 12:00", 0, 1270,
         "La fecha está fuera del rango admitido por la base de datos.", ""},
        {"dd/mm/yyyy", false, "01/01/10000", 0, 1248, "La fecha 01/01/10000 ingresada es inválida", "fecha~01/01/10000"},
        {"dd/mm/yyyy hh:nn", false, "30/02/2024", 0, 1248, "La fecha-hora 30/02/2024 ingresada es inválida",
         "fecha-hora~30/02/2024"},
        {"", false, "hoy", 0, 1248, "La fecha-hora hoy ingresada es inválida", "fecha-hora~hoy"},
        {"hh:nn", false, "25:00", 0, 1248, "La hora 25:00 ingresada es inválida", "hora~25:00"},
        {"hh:nn", false, "10:15", EncodeTime(10, 15, 0, 0), 0, "", ""},
    };
    for (const auto& c : cases) {
        AmountsDataSet ds;
        ds.when.setAsDateTime(kBefore);
        ds.when.setDisplayFormat(c.displayFormat);
        ds.when.setAllowAnyTime(c.allowAnyTime);
        const auto error = controlErrorOf([&] { ds.when.setText(c.typed); });
        if (c.code == 0) {
            EXPECT_FALSE(error) << c.typed << ": " << error->message;
            EXPECT_DOUBLE_EQ(ds.when.AsDateTime(), c.stored) << c.typed;
            continue;
        }
        ASSERT_TRUE(error) << c.typed;
        EXPECT_EQ(error->code, c.code) << c.typed;
        EXPECT_EQ(error->message, c.message) << c.typed;
        EXPECT_EQ(error->value, c.value) << c.typed;
        // A refused text leaves kBefore, whichever code it raised.
        EXPECT_EQ(ds.when.AsDateTime(), kBefore) << c.typed;
    }
}

TEST_F(DateTimeField, TextsFollowTheDisplayAndEditFormats)
{
    struct Case { const char* displayFormat; const char* editFormat; bool allowAnyTime; TDateTime value;
                  const char* shown; const char* edited; };
    const TDateTime morning = EncodeDateTime(2024, 3, 5, 9, 7, 0, 0);
    // An empty edit format gives the full date and time: 1.5 days reads back as 31/12/1899
    // 12:00:00. With AllowAnyTime the display shows the hour count, 36:00; without it, only the
    // time of day, 12:00.
    const std::vector<Case> cases = {
        {"mm/yyyy", "", false, EncodeDate(2024, 3, 1), "03/2024", "03/2024"},
        {"mm/yyyy", "dd/mm/yyyy", false, EncodeDate(2024, 3, 1), "03/2024", "01/03/2024"},
        {"dd/mm/yyyy", "yyyy/mm/dd", false, morning, "05/03/2024", "2024/03/05"},
        {"dd/mm/yyyy", "", false, morning, "05/03/2024", "05/03/2024 09:07:00"},
        {"", "", false, EncodeDate(2024, 3, 5), "05/03/2024", "05/03/2024"},
        {"hh:nn", "", true, 1 + EncodeTime(12, 30, 0, 0), "36:30", "31/12/1899 12:30:00"},
        {"hh:nn", "hh:nn", true, 1.5, "36:00", "36:00"},
        {"hh:nn", "", false, 1.5, "12:00", "31/12/1899 12:00:00"},
    };
    for (const auto& c : cases) {
        AmountsDataSet ds;
        ds.when.setDisplayFormat(c.displayFormat);
        ds.when.setEditFormat(c.editFormat);
        ds.when.setAllowAnyTime(c.allowAnyTime);
        // Before a value is set the field is null and shows nothing.
        EXPECT_EQ(ds.when.DisplayText(), "") << c.displayFormat;
        ds.when.setAsDateTime(c.value);
        EXPECT_EQ(ds.when.DisplayText(), c.shown) << c.displayFormat << " / " << c.editFormat;
        EXPECT_EQ(ds.when.Text(), c.edited) << c.displayFormat << " / " << c.editFormat;
    }
}

// What the field shows is what it reads back: the hour count and the edit format round-trip.
TEST_F(DateTimeField, ShownTextsReadBackToTheSameValue)
{
    AmountsDataSet ds;
    ds.when.setDisplayFormat("hh:nn");
    ds.when.setAllowAnyTime(true);
    ds.when.setText("36:30");
    // Typing back the shown 36:30 must give the same value, which shows again as 36:30.
    ds.when.setText(ds.when.DisplayText());
    EXPECT_EQ(ds.when.DisplayText(), "36:30");

    ds.when.setDisplayFormat("dd/mm/yyyy");
    ds.when.setAllowAnyTime(false);
    ds.when.setEditFormat("yyyy/mm/dd hh:nn");
    // The typed text is read with the edit format, year first.
    ds.when.setText("2024/03/06 08:15");
    EXPECT_DOUBLE_EQ(ds.when.AsDateTime(), EncodeDateTime(2024, 3, 6, 8, 15, 0, 0));
    EXPECT_EQ(ds.when.Text(), "2024/03/06 08:15");
    // Reading with the edit format leaves the thread's short date format as it was.
    EXPECT_EQ(formatSettings().shortDateFormat, "dd/mm/yyyy");
}

TEST_F(DateTimeField, EmptyTextsClearTheField)
{
    for (const char* mask : {"", "!99/99/0000;1;_"}) {
        for (const char* typed : {"", "  /  /    ", "__/__/____"}) {
            // Without a mask only the empty text is tried. With the mask, a blank mask text counts
            // as empty too, whether filled with spaces or with underscores.
            if (*mask == '\0' && *typed != '\0') continue;
            AmountsDataSet ds;
            ds.when.setEditMask(mask);
            ds.when.setAsDateTime(kBefore);
            ds.when.setText(typed);
            EXPECT_TRUE(ds.when.IsNull()) << "mask '" << mask << "' text '" << typed << "'";
        }
    }
}

TEST_F(DateTimeField, AClearingThatFailsRaises1300AndKeepsTheValue)
{
    AmountsDataSet ds;
    ds.when.setAsDateTime(kBefore);
    // Refuses a null value, so clearing the field fails in validation.
    ds.when.OnValidate = [](TField& f) {
        if (f.IsNull()) DatabaseError("Field 'WHEN' must have a value");
    };
    // The validation error comes back as control error 1300 with no value, and the earlier date is
    // kept.
    const auto error = controlErrorOf([&] { ds.when.setText(""); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1300);
    EXPECT_EQ(error->message, "El campo no permite fecha vacia.");
    EXPECT_EQ(error->value, "");
    EXPECT_EQ(ds.when.AsDateTime(), kBefore);
}

TEST_F(DateTimeField, ATextTheEditMaskRefusesRaises1253)
{
    AmountsDataSet ds;
    ds.when.setDisplayFormat("dd/mm/yyyy");
    ds.when.setEditMask("!99/99/0000;1;_");
    ds.when.setAsDateTime(kBefore);
    // The year has a blank mask position, so the mask refuses the text with 1253 and no value.
    const auto error = controlErrorOf([&] { ds.when.setText("05/03/20_4"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1253);
    EXPECT_EQ(error->message, "El valor ingresado es incorrecto");
    EXPECT_EQ(error->value, "");
    EXPECT_EQ(ds.when.AsDateTime(), kBefore);

    // The field still accepts a complete text after the refusal.
    ds.when.setText("05/03/2024");
    EXPECT_EQ(ds.when.AsDateTime(), EncodeDate(2024, 3, 5));
}

// Errors that are not about the text pass unchanged.
TEST_F(DateTimeField, OtherErrorsPassUnchanged)
{
    AmountsDataSet ds;
    // After Cancel, the setText below is expected to throw EDatabaseError itself rather than give
    // a coded control error.
    ds.Cancel();
    EXPECT_THROW(ds.when.setText("05/03/2024"), EDatabaseError);
}

TEST_F(DateTimeField, AllowEmptyDateStartsOnAndChangingTheEditFormatRepaintsViews)
{
    TDateTimeFieldBr field;
    EXPECT_TRUE(field.AllowEmptyDate());
    EXPECT_FALSE(field.AllowAnyTime());
    EXPECT_EQ(field.EditFormat(), "");

    // Counts the repaints the dataset sends to views linked through a data source.
    struct Counter : TDataLink {
        int changes = 0;
        void DataSetChanged() override { ++changes; }
    };
    AmountsDataSet ds;
    TDataSource source(&ds);
    Counter link;
    link.setDataSource(&source);
    const int before = link.changes;
    // A new edit format repaints the views once; setting the same format again does not repaint.
    ds.when.setEditFormat("yyyy/mm/dd");
    EXPECT_EQ(link.changes, before + 1);
    ds.when.setEditFormat("yyyy/mm/dd");
    EXPECT_EQ(link.changes, before + 1);
}

} // namespace
} // namespace kv::testing
