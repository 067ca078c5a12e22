#pragma once
// The demo companies' own databases. The seed names each company's SQLite file under the
// installation root as "%KOVEX_ROOT%/Empresas/NAME.sqlite"; the root is only known on the machine
// that prepares the demo, so the placeholder is replaced before the dictionary is written (the
// dictionary's NombreBD is used as the file path as it stands). Each company's database then gets
// what the session server reads from it before the maintenance tool's verdict: the branch table
// CTA107 with its one row. The verdict itself is written by kovex-dbstatus (outside/dbstatus).

#include "demo/dictionary/SeedSource.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace kv::demo {

inline constexpr std::string_view kRootPlaceholder = "%KOVEX_ROOT%";

// Replaces the placeholder in every text cell with `root` (made absolute).
void ResolveInstallationRoot(std::vector<SeedTable>& tables, const std::filesystem::path& root);

// Creates the database of every SQLITE company of the seed (table Empresa, file NombreBD) with its
// branch table, and answers the files. A missing file is written whole or not at all; an existing
// one keeps its data and only gets the table, or the row, when it lacks them. kv::Exception for a
// company whose file name still holds the placeholder or is not absolute.
std::vector<std::filesystem::path> CreateCompanyDatabases(const std::vector<SeedTable>& tables);

} // namespace kv::demo
