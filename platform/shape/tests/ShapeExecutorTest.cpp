#include "platform/shape/ShapeExecutor.h"

#include "platform/shape/ChapterShape.h"

#include "platform/shape/tests/RecordsetText.h"
#include "platform/sql/InstallDialect.h"
#include "platform/sql/TFixAdoShape.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/data/connection/testing/PgTestCluster.h"
#include "runtime/data/connection/testing/TempFolder.h"

#include <gtest/gtest.h>

namespace kv::shape {
namespace {

// Three customers (one with no orders), orders with lines; one order has no customer.
class ShapeOnDatabases : public ::testing::TestWithParam<DatabaseType> {
protected:
    void SetUp() override
    {
        if (GetParam() == DatabaseType::PGSQL) {
            auto* cluster = kv::testing::PgTestCluster::shared();
            if (!cluster) GTEST_SKIP() << kv::testing::PgTestCluster::skipReason();
            db_ = std::make_unique<Connection>(DatabaseType::PGSQL, cluster->connectionString(cluster->createDatabase()));
        } else {
            db_ = std::make_unique<Connection>(DatabaseType::SQLITE, "Data Source=" + (folder_ / "s.db").string());
        }
        kv::sql::installDialect(*db_);
        db_->Open();
        for (const char* sql : {
                 "CREATE TABLE Clientes (Id INTEGER, Nombre VARCHAR(20))",
                 "INSERT INTO Clientes VALUES (1, 'Ana'), (2, 'Bea'), (3, 'Ciro')",
                 "CREATE TABLE Pedidos (Id INTEGER, Cliente INTEGER, Importe INTEGER)",
                 "INSERT INTO Pedidos VALUES (10, 1, 5), (11, 2, 7), (12, 1, 9), (13, NULL, 1), (14, 1, 2)",
                 "CREATE TABLE Lineas (Pedido INTEGER, Linea INTEGER, Texto VARCHAR(20))",
                 "INSERT INTO Lineas VALUES (10, 1, 'a'), (10, 2, 'b'), (12, 1, 'c'), (11, 1, 'd')",
             })
            db_->Execute(sql);
    }

    std::string Shape(const std::string& text, std::vector<Variant> parameters = {}, ShapeOptions options = {})
    {
        RecordsetRef rs = ExecuteShape(*db_, text, parameters, options);
        return kv::testing::RecordsetText(*rs);
    }

    kv::testing::TempFolder folder_;
    std::unique_ptr<Connection> db_;
};

// Chapter rows follow the child select's order; a parent without related rows gets an empty chapter;
// a null key relates to nothing.
TEST_P(ShapeOnDatabases, ChaptersHoldRelatedRowsInChildOrder)
{
    EXPECT_EQ(Shape("SHAPE {Select Id, Nombre From Clientes Order by Id} "
                    "APPEND ({Select Id, Cliente, Importe From Pedidos Order by Importe Desc} RELATE Id TO Cliente) As rsPedidos"),
              "Id|Nombre|rsPedidos\n"
              "1|Ana|{12|1|9;10|1|5;14|1|2;};"
              "2|Bea|{11|2|7;};"
              "3|Ciro|{};");
}

TEST_P(ShapeOnDatabases, SeveralAppendsAndNestedShapes)
{
    EXPECT_EQ(Shape("SHAPE {Select Top 2 Id From Clientes Order by Id} "
                    "APPEND ((SHAPE {Select Id, Cliente From Pedidos Order by Id} "
                    "         APPEND ({Select Pedido, Texto From Lineas Order by Linea Desc} RELATE Id TO Pedido) As rsLineas) "
                    "        RELATE Id TO Cliente) As rsPedidos, "
                    "       ({Select Id as Cli, Nombre From Clientes} RELATE Id TO Cli, Id TO Cli) rsMismo"),
              "Id|rsPedidos|rsMismo\n"
              "1|{10|1|{10|b;10|a;};12|1|{12|c;};14|1|{};}|{1|Ana;};"
              "2|{11|2|{11|d;};}|{2|Bea;};");
}

// Parent rows that share a key each get the related rows, in chapters of their own: a change in
// one chapter, in its values or (once closed) in its fields, leaves the other as it was.
TEST_P(ShapeOnDatabases, ParentsSharingAKeyGetChaptersOfTheirOwn)
{
    RecordsetRef rs = ExecuteShape(*db_, "SHAPE {Select Id, Cliente From Pedidos Where Cliente = 1 Order by Id} "
                                         "APPEND ({Select Id, Nombre From Clientes} RELATE Cliente TO Id) As rsCliente");
    EXPECT_EQ(kv::testing::RecordsetText(*rs), "Id|Cliente|rsCliente\n"
                                              "10|1|{1|Ana;};"
                                              "12|1|{1|Ana;};"
                                              "14|1|{1|Ana;};");
    rs->MoveFirst();
    RecordsetRef first = VarToRecordsetRef(rs->Value("rsCliente"));
    rs->MoveLast();
    RecordsetRef last = VarToRecordsetRef(rs->Value("rsCliente"));
    ASSERT_TRUE(first && last);
    first->MoveFirst();
    last->MoveFirst();
    first->setValue("Nombre", Variant("Otra"));
    first->Update();
    EXPECT_EQ(last->Value("Nombre").toString(), "Ana");
    first->Close();
    first->Fields().Append("Extra", adInteger);
    EXPECT_EQ(first->Fields().Count(), 3);
    EXPECT_EQ(last->Fields().Count(), 2);
}

// A result without parent rows still tells what its chapters hold, at every level and after the
// rows travel as bytes: a client adding the first parent row gives it an empty chapter of that shape.
TEST_P(ShapeOnDatabases, ChapterColumnsKeepTheirShapeWithoutRows)
{
    RecordsetRef rs = ExecuteShape(*db_, "SHAPE {Select Id From Clientes Where Id < 0} "
                                         "APPEND ((SHAPE {Select Id, Cliente From Pedidos} "
                                         "         APPEND ({Select Pedido, Texto From Lineas} RELATE Id TO Pedido) As rsLineas) "
                                         "        RELATE Id TO Cliente) As rsPedidos");
    ASSERT_EQ(rs->RecordCount(), 0);
    for (const RecordsetRef& result : {rs, Recordset::FromBytes(rs->SaveToBytes())}) {
        RecordsetRef orders = EmptyChapterOf(result->Fields()["rsPedidos"].Definition());
        ASSERT_TRUE(orders);
        EXPECT_EQ(kv::testing::RecordsetText(*orders), "Id|Cliente|rsLineas\n");
        EXPECT_EQ(orders->State(), adStateOpen);
        RecordsetRef lines = EmptyChapterOf(orders->Fields()["rsLineas"].Definition());
        ASSERT_TRUE(lines);
        EXPECT_EQ(kv::testing::RecordsetText(*lines), "Pedido|Texto\n");
        EXPECT_FALSE(EmptyChapterOf(result->Fields()["Id"].Definition()));
    }
}

// Each chapter of a parent with several children keeps its own child's shape.
TEST_P(ShapeOnDatabases, EachChapterOfSeveralChildrenKeepsItsOwnShapeWithoutRows)
{
    RecordsetRef rs = ExecuteShape(*db_, "SHAPE {Select Id From Clientes Where Id < 0} "
                                         "APPEND ({Select Id, Cliente From Pedidos} RELATE Id TO Cliente) As rsPedidos, "
                                         "       ({Select Pedido, Texto From Lineas} RELATE Id TO Pedido) As rsLineas");
    ASSERT_EQ(rs->RecordCount(), 0);
    for (const auto& [column, shape] : std::vector<std::pair<std::string, std::string>>{
             {"rsPedidos", "Id|Cliente\n"}, {"rsLineas", "Pedido|Texto\n"}}) {
        RecordsetRef chapter = EmptyChapterOf(rs->Fields()[column].Definition());
        ASSERT_TRUE(chapter) << column;
        EXPECT_EQ(kv::testing::RecordsetText(*chapter), shape) << column;
    }
}

// "?" bind in the order they stand in the whole text; MaxRecords limits the parent rows.
TEST_P(ShapeOnDatabases, ParametersFollowTheTextOrder)
{
    EXPECT_EQ(Shape("SHAPE {Select Id From Clientes Where Id <= ? Order by Id} "
                    "APPEND ({Select Id, Cliente From Pedidos Where Importe > ? Order by Id} RELATE Id TO Cliente) As P",
                    {2, 4}, ShapeOptions{30, 1}),
              "Id|P\n1|{10|1;12|1;};");
    EXPECT_THROW(Shape("SHAPE {Select Id From Clientes Where Id <= ?} APPEND ({Select * From Pedidos} RELATE Id TO Cliente)"),
                 EShapeError);
}

// The text the ADO command runs is the rewritten one (EXISTS restrictions, TOP 100 PERCENT): it
// gives the same result as the text as written.
TEST_P(ShapeOnDatabases, RewrittenTextGivesTheSameResult)
{
    const std::string text = "SHAPE {SELECT Id, Nombre FROM Clientes WHERE Id < 3 ORDER BY Id} APPEND "
                             "({SELECT * FROM Pedidos ORDER BY Id} AS P RELATE Id TO Cliente) as rsPedidos";
    const std::string rewritten = kv::sql::TFixAdoShape::FixShape(text);
    ASSERT_NE(rewritten.find("EXISTS"), std::string::npos);
    EXPECT_EQ(Shape(rewritten), Shape(text));
}

TEST_P(ShapeOnDatabases, UnknownRelateColumnIsAClearError)
{
    try {
        Shape("SHAPE {Select Id From Clientes} APPEND ({Select * From Pedidos} RELATE Id TO Comprador)");
        FAIL() << "no error";
    } catch (const EShapeError& e) {
        EXPECT_NE(e.Message().find("\"Comprador\""), std::string::npos) << e.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ShapeOnDatabases, ::testing::Values(DatabaseType::SQLITE, DatabaseType::PGSQL),
                         [](const auto& info) { return std::string(databaseTypeName(info.param)); });

} // namespace
} // namespace kv::shape
