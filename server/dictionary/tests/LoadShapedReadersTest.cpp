// The readers shaped for the dictionary load, against the readers they stand in for, on SQLite and
// PostgreSQL, with tests/data/fixture.sql.

#include "server/dictionary/tests/DictionaryTestSupport.h"

#include "runtime/data/connection/Command.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>

namespace kv::dictionary::testing {
namespace {

class LoadShapedReaders : public DictionaryTest {};

// The numbers of a joined list in ascending order (the list itself has no fixed order).
std::string SortedNumbers(const Variant& joined)
{
    if (joined.isNull()) return "null";
    std::vector<int> numbers;
    std::stringstream in(VarToStr(joined));
    for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::stoi(item));
    std::sort(numbers.begin(), numbers.end());
    std::string out;
    for (const int n : numbers) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

// One row a role in role order, with the columns of the roles reader; a role without process
// numbers has a null list, a process number reached through two attributes is listed for each.
TEST_P(LoadShapedReaders, RolesComeOneRowARoleWithTheirProcessNumbers)
{
    Variant data, value;
    Module()->GetRolesToLoad(data, value);
    ASSERT_EQ(Failure(value), nullptr);
    // SQLite names a column as its table spells it, the others as the statement does.
    std::string names = FieldNames(data);
    std::transform(names.begin(), names.end(), names.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(names, "IDROL,NOMBREROL,ACCESOTOTAL,BUSCARMAXIMO,CANTREGISTROBUSCAR,CANTREGISTROMULTIDIMENSIONAL,"
                     "TAMANIOREPORTE,IDDOMINIOCUENTA,NUMEROSATRIBUTO");
    RecordsetRef rows = VarToRecordsetRef(data);
    std::string text;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        for (int i = 0; i < 8; ++i) text += VarToStr(rows->Value(i)) + "|";
        text += SortedNumbers(rows->Value("NumerosAtributo")) + "\n";
    }
    EXPECT_EQ(text, "1|Total|S|N|100|50|10|1|null\n"
                    "2|Parcial|N|S|10|5|1|1|1000,1010,1011,1030,1111\n"
                    "3|Vacio|N|N|0|0|0|1|null\n");
}

// The same rows as the companies reader, but each password as the dictionary stores it.
TEST_P(LoadShapedReaders, CompaniesKeepThePasswordsAsStored)
{
    Variant clear, stored, value;
    Module()->GetInformationCompanies(clear, value);
    ASSERT_EQ(Failure(value), nullptr);
    Module()->GetCompaniesToLoad(stored, value);
    ASSERT_EQ(Failure(value), nullptr);

    Command cipher(Database(), "Select ClaveBD From Empresa Where IdEmpresa = 1");
    const std::string norteCipher = VarToStr(cipher.Execute()->Value(0));
    std::string expected = RowsText(clear, true);
    expected.replace(expected.find("pw-norte"), 8, norteCipher);
    EXPECT_EQ(RowsText(stored, true), expected);
}

// A failure is reported under the name of the reader the shaped one stands in for.
TEST_P(LoadShapedReaders, FailuresCarryTheNameOfTheReaderTheyStandInFor)
{
    auto module = Module();
    struct Case {
        const char* table;
        std::function<void(Variant&, Variant&)> read;
        const char* method;
    };
    for (const Case& c : std::vector<Case>{
             {"RolAtributo", [&](Variant& d, Variant& v) { module->GetRolesToLoad(d, v); }, "GetInformationRoles"},
             {"Permiso", [&](Variant& d, Variant& v) { module->GetCompaniesToLoad(d, v); }, "GetInformationCompanies"},
         }) {
        Database().Execute(std::string("ALTER TABLE ") + c.table + " RENAME TO Apartada");
        Variant data, value;
        c.read(data, value);
        const auto failure = Failure(value);
        ASSERT_NE(failure, nullptr) << c.table;
        EXPECT_EQ(failure->Component, "Talvo_DictionaryMtsR");
        EXPECT_EQ(failure->Method, c.method);
        EXPECT_TRUE(data.isEmpty()) << c.table;
        Database().Execute(std::string("ALTER TABLE Apartada RENAME TO ") + c.table);
    }
}

KV_DICTIONARY_BACKENDS(LoadShapedReaders);

} // namespace
} // namespace kv::dictionary::testing
