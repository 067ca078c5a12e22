// The grid's table model over a dataset: its shape, its cells, editing through the dataset and how
// the dataset's notifications reach a view.

#include "uikit/grid/DataSetModel.h"
#include "uikit/tests/DataSetModelFixture.h"

#include "runtime/dataset/DataSetErrors.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Variants print as their text in failure messages.
inline void PrintTo(const QVariant& value, std::ostream* os) { *os << '"' << value.toString().toStdString() << '"'; }

namespace kv::uikit::test {
namespace {

QString text(const DataSetModel& model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

// The NAME the recordset holds at a record number, read through a clone.
std::string storedName(const TDataSet& ds, int recNo)
{
    auto rows = ds.Recordset()->Clone();
    rows->setAbsolutePosition(recNo);
    return rows->Value("NAME").toString();
}

// The model's own contract, checked by Qt's tester through a dataset's whole life.
TEST(DataSetModel, KeepsTheItemModelContractThroughTheDataSetsLife)
{
    static QStringList failures;
    failures.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg) failures << message;
    });
    {
        ProductsDataSet ds;
        DataSetModel model(&ds.source);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        ds.Open();
        ds.MoveBy(2);
        ds.Last();
        ds.Edit();
        ds.name.setAsString("Perno");
        ds.Post();
        ds.Append();
        ds.id.setAsInteger(6);
        ds.Post();
        ds.First();
        ds.Delete();
        model.setData(model.index(1, 1), "Tuerca M8");
        ds.Close();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST(DataSetModel, ShowsTheVisibleFieldsAsColumnsAndTheRecordsAsRows)
{
    ProductsDataSet ds;
    ds.id.setVisible(false);
    DataSetModel model(&ds.source);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    ds.Open();
    EXPECT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 3);
    QStringList titles;
    for (int c = 0; c < model.columnCount(); ++c) titles << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Nombre", "PRICE", "TOTAL"}));
    EXPECT_EQ(model.fieldAt(1), &ds.price);
    EXPECT_EQ(model.fieldAt(3), nullptr);
}

// Display texts follow the field's DisplayFormat, edit texts do not; numbers are right-aligned.
TEST(DataSetModel, CellsShowTheFieldsTextsOfTheirRow)
{
    ProductsDataSet ds;
    DataSetModel model(&ds.source);
    ds.Open();
    struct Case { int row, column, role; QVariant expected; };
    const Qt::Alignment right = Qt::AlignVCenter | Qt::AlignRight, left = Qt::AlignVCenter | Qt::AlignLeft;
    const std::vector<Case> cases = {
        {0, 0, Qt::DisplayRole, "1"},
        {2, 1, Qt::DisplayRole, "Producto 3"},
        {4, 2, Qt::DisplayRole, "2.50"},
        {4, 2, Qt::EditRole, "2.5"},
        {3, 3, Qt::DisplayRole, "4"},   // calculated for that row, not the current one
        {0, 0, Qt::TextAlignmentRole, QVariant::fromValue(right)},
        {0, 1, Qt::TextAlignmentRole, QVariant::fromValue(left)},
        {0, 3, Qt::TextAlignmentRole, QVariant::fromValue(right)},
        {0, 1, Qt::ToolTipRole, QVariant()},
        {5, 0, Qt::DisplayRole, QVariant()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.data(model.index(c.row, c.column), c.role), c.expected)
            << "row " << c.row << " column " << c.column << " role " << c.role;
    }
    // Reading other rows moves nothing: the fields still read the current record.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.name.AsString(), "Producto 1");
    EXPECT_DOUBLE_EQ(ds.total.AsFloat(), 1.0);
}

TEST(DataSetModel, OnlyModifiableDataFieldsAreEditable)
{
    struct Case { const char* what; std::function<void(ProductsDataSet&)> setup; int column; bool editable; };
    const std::vector<Case> cases = {
        {"data field", {}, 1, true},
        {"read-only field", [](ProductsDataSet& ds) { ds.name.setReadOnly(true); }, 1, false},
        {"read-only dataset", [](ProductsDataSet& ds) { ds.setReadOnly(true); }, 1, false},
        {"calculated field", {}, 3, false},
    };
    for (const auto& c : cases) {
        ProductsDataSet ds;
        if (c.setup) c.setup(ds);
        DataSetModel model(&ds.source);
        ds.Open();
        const auto flags = model.flags(model.index(0, c.column));
        EXPECT_EQ(bool(flags & Qt::ItemIsEditable), c.editable) << c.what;
        EXPECT_TRUE(flags & Qt::ItemIsEnabled) << c.what;
        EXPECT_EQ(model.setData(model.index(0, c.column), "9"), c.editable) << c.what;
    }
}

TEST(DataSetModel, EditsGoToTheRowsRecordAndAreWrittenOnPost)
{
    ProductsDataSet ds;
    DataSetModel model(&ds.source);
    ds.Open();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);

    ASSERT_TRUE(model.setData(model.index(2, 1), "Perno"));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(current.takeFirst().at(0).toInt(), 2);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>(), model.index(2, 1));
    EXPECT_EQ(text(model, 2, 1), "Perno");

    // Editing another row posts this one first, as leaving a row does.
    ASSERT_TRUE(model.setData(model.index(0, 2), "7.25"));
    EXPECT_EQ(storedName(ds, 3), "Perno");
    ds.Post();
    EXPECT_EQ(text(model, 0, 2), "7.25");
    EXPECT_EQ(text(model, 0, 3), "14.5");
}

// A text the field or the dataset refuses leaves the cell as it was and is reported, not thrown.
TEST(DataSetModel, ARefusedTextKeepsTheCellAndIsReported)
{
    struct Case { const char* what; int column; QString text; std::function<void(ProductsDataSet&)> setup; };
    const std::vector<Case> cases = {
        {"not a number", 0, "doce", {}},
        {"refused by OnValidate", 1, "",
         [](ProductsDataSet& ds) { ds.name.OnValidate = [](TField& f) { if (f.AsString().empty()) throw EDatabaseError("Nombre vacío"); }; }},
        {"refused by BeforeEdit", 1, "Perno", [](ProductsDataSet& ds) { ds.BeforeEdit = [](TDataSet&) { throw EDatabaseError("Bloqueado"); }; }},
    };
    for (const auto& c : cases) {
        ProductsDataSet ds;
        if (c.setup) c.setup(ds);
        DataSetModel model(&ds.source);
        std::vector<std::string> errors;
        model.ErrorHandler = [&](const std::string& message) { errors.push_back(message); };
        ds.Open();
        const QString before = text(model, 1, c.column);
        EXPECT_FALSE(model.setData(model.index(1, c.column), c.text)) << c.what;
        EXPECT_EQ(text(model, 1, c.column), before) << c.what;
        EXPECT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(ds.State(), dsBrowse) << c.what;   // the edit it started is cancelled again
    }
}

TEST(DataSetModel, InsertedAndDeletedRecordsShowInTheRows)
{
    ProductsDataSet ds;
    DataSetModel model(&ds.source);
    ds.Open();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);

    ds.Append();   // the new record is the last row while it is typed
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.currentRow(), 5);
    ASSERT_TRUE(model.setData(model.index(5, 1), "Arandela"));
    ds.id.setAsInteger(6);
    EXPECT_EQ(text(model, 5, 1), "Arandela");
    EXPECT_EQ(text(model, 4, 1), "Producto 5");
    EXPECT_EQ(text(model, 0, 1), "Producto 1") << "the first row is still the first record";
    ds.Post();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(text(model, 5, 1), "Arandela");

    ds.setRecNo(2);
    ds.Delete();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(text(model, 1, 1), "Producto 3");
    EXPECT_EQ(text(model, 4, 0), "6");
    EXPECT_EQ(resets.size(), 2);   // one when the row came, one when a row went
    EXPECT_EQ(current.last().at(0).toInt(), 1);

    ds.Append();
    ds.Cancel();   // a cancelled insert takes its row away again
    EXPECT_EQ(model.rowCount(), 5);
}

TEST(DataSetModel, MovesOfTheCurrentRecordAreSignalled)
{
    ProductsDataSet ds;
    DataSetModel model(&ds.source);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);
    ds.Open();
    ds.MoveBy(2);
    ds.Last();
    ds.Prior();
    ds.Prior();
    std::vector<int> rows;
    for (const auto& args : current) rows.push_back(args.at(0).toInt());
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 4, 3, 2}));
}

TEST(DataSetModel, DisabledControlsEndInOneReset)
{
    ProductsDataSet ds;
    DataSetModel model(&ds.source);
    ds.Open();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy current(&model, &DataSetModel::currentRowChanged);
    ds.DisableControls();
    for (int i = 6; i <= 8; ++i) {
        ds.Append();
        ds.id.setAsInteger(i);
        ds.Post();
    }
    ds.First();
    ds.MoveBy(3);
    EXPECT_EQ(model.rowCount(), 5);   // the view still sees what it was told
    ds.EnableControls();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(model.rowCount(), 8);
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current.first().at(0).toInt(), 3);
}

TEST(DataSetModel, ClosingTheDataSetEmptiesTheModel)
{
    ProductsDataSet ds;
    DataSetModel model(&ds.source);
    ds.Open();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ds.Close();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant());
    EXPECT_EQ(model.currentRow(), -1);
}

// A record removed behind the dataset's back shows an empty row instead of failing the view.
TEST(DataSetModel, ARowWhoseRecordVanishedShowsNothing)
{
    ProductsDataSet ds;
    DataSetModel model(&ds.source);
    ds.Open();
    ds.Append();
    ds.id.setAsInteger(6);
    ds.name.setAsString("Nuevo");
    ds.Post();
    EXPECT_EQ(text(model, 5, 1), "Nuevo");   // its bookmark is now known to the model
    auto other = ds.Recordset()->Clone();
    other->setAbsolutePosition(6);
    other->Delete();   // a record never saved goes away for good
    EXPECT_EQ(model.data(model.index(5, 1)), QVariant());
    EXPECT_EQ(text(model, 4, 1), "Producto 5");
}

} // namespace
} // namespace kv::uikit::test
