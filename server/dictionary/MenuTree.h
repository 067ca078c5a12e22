#pragma once
// The menu recordset's tree operations: rows carry IDMenu and IDPadre, and a menu tree is handed
// out flattened depth-first (an option, then each of its children in the order of the statement,
// each followed by its own children). Private to this folder.

#include "runtime/data/Recordset.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kv::dictionary {

// Adds a row to `target` and copies, column by column by position, every value of the source's
// current row that is neither Empty nor Null; then posts the row.
void CopyMenuRow(Recordset& source, Recordset& target);

// The IDMenu values, as text, of the rows the recordset shows under its current filter, from the
// first.
std::vector<std::string> ListMenuIds(Recordset& rows);

// Deletes every folder (a row with an empty NombreExe) that no row names as its parent. The test
// sees the rows as they were before any deletion, so a folder whose only children are empty folders
// stays.
void PruneEmptyFolders(Recordset& rows);

// The parent links of a menu recordset, read once (its filter cleared), so that subtrees are copied
// without filtering the recordset for every option.
class MenuTree {
public:
    explicit MenuTree(Recordset& source);

    // Copies the option `menuId` (the first row with that id, when there is one) and then the
    // subtree of each of its children, depth-first. An id already on the current path is not
    // walked again, so a cycle in the parent links ends the walk.
    void CopyMenuSubtree(Recordset& target, const std::string& menuId);

private:
    Recordset& source_;
    std::unordered_map<std::string, Variant> firstRow_;                     // IDMenu -> bookmark
    std::unordered_map<std::string, std::vector<std::string>> children_;    // IDPadre -> child ids
};

} // namespace kv::dictionary
