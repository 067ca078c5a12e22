/*
 * Creates the SQLite database of each company named in the seed's Empresa table and gives it the
 * branch table CTA107. ResolveInstallationRoot must run first: it swaps the root placeholder in
 * every text cell for an absolute folder, and CreateCompanyDatabases refuses any NombreBD that
 * still holds the placeholder. For each Empresa row whose TipoBD is SQLITE, CreateCompanyDatabase
 * writes a missing file through WriteDictionaryFile, so the file appears complete or not at all.
 * An existing file is opened and gets only the table or row it lacks, inside one transaction.
 * Cells are looked up by column name, ignoring case, so the seed's column order does not matter.
 */
#include "demo/dictionary/CompanyDatabases.h"

#include "demo/dictionary/DictionaryFile.h"
#include "runtime/core/Exceptions.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"
#include "runtime/text/Text.h"

#include <optional>
#include <string>

namespace kv::demo {

namespace {

// The pair written into CTA107's single row. Equal numbers mark a head office.
struct BranchNumbers {
    int branch;       // NRO_SUCURS
    int headOffice;   // SUCUR_CCEN
};

// The demo's one branch: "Sucursal Sur Ltda." is branch 3 of head office 1, so the session server
// hides the head office's module from it; every other company is a head office (equal numbers).
BranchNumbers BranchNumbersOf(std::string_view idEmpresa)
{
    // For example, IdEmpresa "4" gives branch 3 under head office 1. Any other value gives {1, 1},
    // including the empty string Cell answers for a missing or non-text IdEmpresa.
    return idEmpresa == "4" ? BranchNumbers{3, 1} : BranchNumbers{1, 1};
}

// Linear scan that answers the first column whose name matches, ignoring ASCII case, or nullopt
// when none does.
std::optional<std::size_t> ColumnOf(const SeedTable& table, std::string_view name)
{
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (text::asciiEqualsIgnoreCase(table.columns[i], name)) return i;
    return std::nullopt;
}

std::string Cell(const SeedTable& table, const std::vector<SeedValue>& row, std::string_view column)
{
    const auto at = ColumnOf(table, column);
    // A missing column, a Null cell and a Cipher cell all read as an empty string. So a row with a
    // Null TipoBD fails the SQLITE test and is skipped. This indexing relies on every row having a
    // cell for each column.
    if (!at || row[*at].kind != SeedValue::Kind::Text) return {};
    return row[*at].text;
}

void AddBranchTable(Connection& connection, BranchNumbers numbers)
{
    // IF NOT EXISTS lets the same company file be processed again without failing on the existing
    // table.
    connection.Execute("CREATE TABLE IF NOT EXISTS CTA107 (NRO_SUCURS INTEGER, SUCUR_CCEN INTEGER)");
    Command rows(connection, "SELECT count(*) FROM CTA107");
    // Any existing row is kept as it stands, even if its numbers differ. So repeated runs never
    // add a second row.
    if (rows.Execute()->Value(0).toInt32() > 0) return;
    // Bound as parameters in the order NRO_SUCURS, SUCUR_CCEN.
    const Variant values[] = {Variant(numbers.branch), Variant(numbers.headOffice)};
    connection.Execute("INSERT INTO CTA107 (NRO_SUCURS, SUCUR_CCEN) VALUES (?, ?)", values);
}

void CreateCompanyDatabase(const std::filesystem::path& file, BranchNumbers numbers)
{
    if (!std::filesystem::exists(file)) {
        WriteDictionaryFile(file, [&](Connection& c) { AddBranchTable(c, numbers); });
        return;
    }
    Connection connection(DatabaseType::SQLITE, "Data Source=" + file.string());
    connection.Open();
    // The table and its row are committed together.
    connection.BeginTrans();
    AddBranchTable(connection, numbers);
    connection.CommitTrans();
}

} // namespace

void ResolveInstallationRoot(std::vector<SeedTable>& tables, const std::filesystem::path& root)
{
    // For example, root "demo/../inst", run from /home/x, becomes "/home/x/inst".
    const std::string absolute = std::filesystem::absolute(root).lexically_normal().string();
    for (SeedTable& table : tables)
        for (auto& row : table.rows)
            for (SeedValue& value : row)
                for (auto at = value.text.find(kRootPlaceholder); at != std::string::npos;
                     at = value.text.find(kRootPlaceholder, at + absolute.size()))
                    value.text.replace(at, kRootPlaceholder.size(), absolute);
}

std::vector<std::filesystem::path> CreateCompanyDatabases(const std::vector<SeedTable>& tables)
{
    std::vector<std::filesystem::path> files;
    for (const SeedTable& table : tables) {
        // Only the Empresa table is scanned, matched by name ignoring case. Its rows are the only
        // source of company files.
        if (!text::asciiEqualsIgnoreCase(table.name, "Empresa")) continue;
        for (const auto& row : table.rows) {
            if (Cell(table, row, "TipoBD") != "SQLITE") continue;
            const std::string name = Cell(table, row, "NombreBD");
            // A leftover placeholder means no root was resolved. A relative name would depend on
            // the working directory, so both cases are rejected.
            if (name.find(kRootPlaceholder) != std::string::npos || !std::filesystem::path(name).is_absolute())
                throw Exception("La base de datos de la empresa " + Cell(table, row, "NombreEmpresa") +
                                " no es un archivo con ruta completa: " + name + ".");
            // The database is created before its path is recorded, so the list holds only finished
            // files. A throw stops the loop and leaves the files already made in place.
            CreateCompanyDatabase(name, BranchNumbersOf(Cell(table, row, "IdEmpresa")));
            files.emplace_back(name);
        }
    }
    return files;
}

} // namespace kv::demo
