/*
 * Works on a menu recordset whose rows link to parents through IDMenu and IDPadre: free functions
 * copy a row, list ids and drop folders nobody names as parent, while MenuTree indexes the rows
 * once and copies subtrees by jumping to bookmarks. Building a MenuTree clears the recordset's
 * filter, and copying moves its cursor.
 */
#include "server/dictionary/MenuTree.h"

#include "runtime/data/AdoEnums.h"

#include <unordered_set>

namespace kv::dictionary {

namespace {

// Null and Empty both become "", so every parentless row files its id under the "" key of
// children_.
std::string IdText(const Variant& value) { return value.isNull() || value.isEmpty() ? std::string() : VarToStr(value); }

} // namespace

void CopyMenuRow(Recordset& source, Recordset& target)
{
    target.AddNew();
    const int count = source.Fields().Count();
    for (int i = 0; i < count; ++i) {
        const Variant value = source.Value(i);
        // Columns skipped here keep whatever AddNew gave the new row.
        if (!value.isEmpty() && !value.isNull()) target.setValue(i, value);
    }
    target.Update();
}

std::vector<std::string> ListMenuIds(Recordset& rows)
{
    std::vector<std::string> ids;
    if (rows.RecordCount() == 0) return ids;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) ids.push_back(IdText(rows.Value("IDMenu")));
    return ids;
}

void PruneEmptyFolders(Recordset& rows)
{
    if (rows.RecordCount() == 0) return;
    std::unordered_set<std::string> parents;
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) parents.insert(IdText(rows.Value("IDPadre")));
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        if (!VarToStr(rows.Value("NombreExe")).empty()) continue;
        if (!parents.contains(IdText(rows.Value("IDMenu")))) rows.Delete();
    }
}

MenuTree::MenuTree(Recordset& source) : source_(source)
{
    source_.setFilter(adFilterNone);
    if (source_.RecordCount() == 0) return;
    for (source_.MoveFirst(); !source_.Eof(); source_.MoveNext()) {
        const std::string id = IdText(source_.Value("IDMenu"));
        // try_emplace keeps the bookmark of the first row with a given id, yet every row still
        // appends its id to its parent's list, so a duplicated id is listed, and copied, once per
        // row.
        firstRow_.try_emplace(id, source_.Bookmark());
        children_[IdText(source_.Value("IDPadre"))].push_back(id);
    }
}

void MenuTree::CopyMenuSubtree(Recordset& target, const std::string& menuId)
{
    // Depth-first without recursion: the walk's depth is the menu's, which the data decides.
    struct Step {
        // Points into children_ or at menuId; it stays valid because neither changes during the
        // walk.
        const std::string* id;
        std::size_t nextChild;
    };
    std::vector<Step> path;
    std::unordered_set<std::string> onPath;
    static const std::vector<std::string> kNoChildren;

    auto enter = [&](const std::string& id) {
        // An id already on the path is neither copied nor pushed, so for a cycle A→B→A the walk
        // copies A and B once and ends.
        if (onPath.contains(id)) return;
        if (auto row = firstRow_.find(id); row != firstRow_.end()) {
            source_.setBookmark(row->second);
            CopyMenuRow(source_, target);
        }
        onPath.insert(id);
        path.push_back({&id, 0});
    };

    enter(menuId);
    while (!path.empty()) {
        Step& step = path.back();
        auto it = children_.find(*step.id);
        const std::vector<std::string>& children = it == children_.end() ? kNoChildren : it->second;
        if (step.nextChild < children.size()) {
            enter(children[step.nextChild++]);
        } else {
            onPath.erase(*step.id);
            path.pop_back();
        }
    }
}

} // namespace kv::dictionary
