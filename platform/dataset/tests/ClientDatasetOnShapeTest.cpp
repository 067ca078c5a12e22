// The client dataset over the rows of a shaping command, as the screens receive them: a "new
// document" screen opens its master on a query that returns no rows and must still take the first
// row and its detail rows, post them and read them back, also after the rows travel as bytes.

#include "platform/dataset/TClientDatasetBR.h"

#include "platform/shape/ShapeExecutor.h"
#include "runtime/data/Recordset.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv::testing {
namespace {

std::vector<std::string> shapeItems(TDataSet& detail)
{
    std::vector<std::string> out;
    if (!detail.Active()) return out;
    for (detail.First(); !detail.Eof(); detail.Next()) out.push_back(detail.FieldByName("ITEM").AsString());
    return out;
}

// An order screen: orders with their lines, no order matches the query.
RecordsetRef noOrders(const std::filesystem::path& file)
{
    Connection db(DatabaseType::SQLITE, "Data Source=" + file.string());
    db.Open();
    db.Execute("CREATE TABLE Pedidos (ID_PEDIDO INTEGER, CLIENTE VARCHAR(20))");
    db.Execute("CREATE TABLE Lineas (ID_LINEA INTEGER, ID_PEDIDO INTEGER, ITEM VARCHAR(20))");
    db.Execute("INSERT INTO Pedidos VALUES (1, 'Ana')");
    db.Execute("INSERT INTO Lineas VALUES (10, 1, 'a')");
    return shape::ExecuteShape(db, "SHAPE {SELECT ID_PEDIDO, CLIENTE FROM Pedidos WHERE ID_PEDIDO = 0} "
                                   "APPEND ({SELECT ID_LINEA, ID_PEDIDO, ITEM FROM Lineas} "
                                   "RELATE ID_PEDIDO TO ID_PEDIDO) AS LINEAS");
}

struct Screen {
    TClientDatasetBR master;
    TClientDatasetBR detail;

    explicit Screen(RecordsetRef rows)
    {
        master.setWithID(true);
        master.setIDFieldName("ID_PEDIDO");
        detail.setWithID(true);
        detail.setIDFieldName("ID_LINEA");
        master.setRecordset(std::move(rows));
        master.Open();
        detail.setDataSetField(&master.FieldByName("LINEAS"));
    }

    void addLine(const std::string& item)
    {
        detail.Insert();
        detail.FieldByName("ITEM").setAsString(item);
        detail.Post();
    }
};

// The new order's empty chapter takes its fields from the command; the lines get their own IDs and
// the order's, and both levels read back as new rows, before and after the rows travel as bytes.
TEST(ClientDatasetOnShape, AMasterOpenedOnNoRowsTakesRowsAndDetailRows)
{
    TempFolder folder;
    for (bool travelled : {false, true}) {
        RecordsetRef rows = noOrders(folder / (travelled ? "b.db" : "a.db"));
        if (travelled) rows = Recordset::FromBytes(rows->SaveToBytes());
        Screen screen(rows);
        ASSERT_TRUE(screen.master.IsEmpty()) << travelled;

        screen.master.Insert();
        screen.master.FieldByName("CLIENTE").setAsString("Eva");
        ASSERT_TRUE(screen.detail.Active()) << travelled;
        screen.addLine("x");
        screen.addLine("y");
        EXPECT_EQ(screen.detail.FieldByName("ID_LINEA").AsInteger(), -2) << travelled;
        EXPECT_EQ(screen.detail.FieldByName("ID_PEDIDO").AsInteger(), -1) << travelled;
        screen.master.Post();

        // Read back through a second screen over the same rows, as saved.
        Screen again(Recordset::FromBytes(screen.master.Recordset()->SaveToBytes()));
        ASSERT_EQ(again.master.RecordCount(), 1) << travelled;
        EXPECT_EQ(again.master.FieldByName("CLIENTE").AsString(), "Eva");
        EXPECT_EQ(again.master.Recordset()->Status(), adRecNew);
        EXPECT_EQ(shapeItems(again.detail), (std::vector<std::string>{"x", "y"})) << travelled;
        again.detail.First();
        EXPECT_EQ(again.detail.FieldByName("ID_PEDIDO").AsInteger(), -1);
        EXPECT_EQ(again.detail.Recordset()->Status(), adRecNew);
    }
}

} // namespace
} // namespace kv::testing
