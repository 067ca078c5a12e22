/*
 * Executes a parsed SHAPE command. PieceRunner::Run runs the parent source, then every child
 * source, recursing into nested SHAPE sources, and hands them all to Relate, which builds one new
 * recordset holding the parent's fields followed by one chapter field per child. The runner binds
 * parameters through a single running index, next_, so the parent's "?" take the first values and
 * each child's follow in APPEND order. Values are moved out of the piece recordsets where
 * possible, so a piece's rows are not to be read again once Relate has run.
 */
#include "platform/shape/ShapeExecutor.h"

#include "platform/shape/ChapterShape.h"
#include "platform/shape/RelateKey.h"
#include "runtime/data/RecordsetBuilder.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"

#include <unordered_map>

namespace kv::shape {

namespace {

using data_detail::RecordsetBuilder;

// The child rows of one relate key, and how many parent rows still have to receive them: the last
// one takes the rows, the others get copies.
struct ChildGroup {
    // Slots of one key's child rows in read order; usesLeft counts the parent rows pointing at
    // this group and is decremented by each Chapter call.
    std::vector<std::uint32_t> slots;
    std::size_t usesLeft = 0;
};
using ChildGroups = std::unordered_map<std::string, ChildGroup>;

std::vector<FieldDef> Definitions(const Recordset& recordset)
{
    std::vector<FieldDef> defs;
    for (int i = 0; i < recordset.Fields().Count(); ++i) defs.push_back(recordset.Fields()[i].Definition());
    return defs;
}

// Live rows of a recordset this executor has just read, by slot, in the order they were read.
std::vector<std::uint32_t> LiveSlots(const Recordset& recordset)
{
    std::vector<std::uint32_t> slots;
    const std::uint32_t count = RecordsetBuilder::slotCount(recordset);
    slots.reserve(count);
    for (std::uint32_t slot = 0; slot < count; ++slot)
        if (RecordsetBuilder::isLive(recordset, slot)) slots.push_back(slot);
    return slots;
}

// Runs one piece and answers its rows. The recordsets read for the pieces belong to the executor
// alone, so their rows are moved into the result rather than copied.
class PieceRunner {
public:
    PieceRunner(Connection& connection, std::span<const Variant> parameters, const ShapeOptions& options)
        : connection_(connection), parameters_(parameters), options_(options)
    {
    }

    // maxRecords limits only the parent source, and is passed down into a nested parent; children
    // are read whole, since any parent row may need any child row.
    RecordsetRef Run(const ShapeCommand& command, std::int32_t maxRecords)
    {
        RecordsetRef parent = Source(command.parent, maxRecords);
        // Without APPEND the parent's recordset is itself the result.
        if (command.children.empty()) return parent;
        std::vector<RecordsetRef> children;
        children.reserve(command.children.size());
        for (const ShapeChild& child : command.children) children.push_back(Source(child.source, 0));
        return Relate(*parent, command, children);
    }

private:
    RecordsetRef Source(const RowSource& source, std::int32_t maxRecords)
    {
        if (source.shape) return Run(*source.shape, maxRecords);
        const std::size_t count = static_cast<std::size_t>(source.placeholders);
        // Checked before running, so no statement runs short of values; values left over after the
        // last piece are not checked.
        if (next_ + count > parameters_.size())
            throw EShapeError("SHAPE command: fewer parameters than \"?\" placeholders");
        Command command(connection_, source.statement);
        command.setCommandTimeout(options_.commandTimeout);
        command.setMaxRecords(maxRecords);
        command.Parameters().assign(parameters_.begin() + static_cast<std::ptrdiff_t>(next_),
                                    parameters_.begin() + static_cast<std::ptrdiff_t>(next_ + count));
        next_ += count;
        RecordsetRef rows = command.Execute();
        // A piece whose recordset is not open after Execute gave no rows to shape.
        if (rows->State() != adStateOpen) throw EShapeError("SHAPE command: a piece returns no rows");
        return rows;
    }

    static std::vector<int> ColumnIndexes(const std::vector<FieldDef>& fields, const ShapeChild& child, bool parentSide)
    {
        std::vector<int> indexes;
        for (const Relation& r : child.relations) {
            const std::string& name = parentSide ? r.parentColumn : r.childColumn;
            int found = -1;
            // Takes the first field whose name matches ignoring case; a missing name throws,
            // saying which side lacked it.
            for (std::size_t i = 0; i < fields.size() && found < 0; ++i)
                if (SameFieldName(fields[i].name, name)) found = static_cast<int>(i);
            if (found < 0)
                throw EShapeError("SHAPE command: RELATE names the column \"" + name + "\", which the " +
                                  (parentSide ? "parent" : "child") + " command does not return");
            indexes.push_back(found);
        }
        return indexes;
    }

    static ChildGroups GroupRows(Recordset& child, const std::vector<int>& columns)
    {
        ChildGroups groups;
        for (std::uint32_t slot : LiveSlots(child))
            if (auto key = RelateKey(RecordsetBuilder::values(child, slot), columns)) groups[*key].slots.push_back(slot);
        return groups;
    }

    // The chapter of one parent row: a recordset with the child's fields (shared, not copied) and
    // the group's rows.
    static RecordsetRef Chapter(Recordset& child, ChildGroup* group)
    {
        RecordsetRef chapter = Recordset::Create();
        RecordsetBuilder::shareFields(*chapter, child);
        chapter->Open();
        // A parent row without a group still gets an open, empty chapter with the child's fields.
        if (group) {
            const std::size_t width = static_cast<std::size_t>(child.Fields().Count());
            // With three parent rows on one key, usesLeft is 3: the first two calls copy the rows
            // (3 to 2, 2 to 1) and the third moves them (1 to 0), so the rows are taken only once
            // no other parent needs them.
            const bool last = --group->usesLeft == 0;
            for (std::uint32_t slot : group->slots) {
                Variant* values = RecordsetBuilder::values(child, slot);
                if (last) RecordsetBuilder::appendLoaded(*chapter, std::span<Variant>(values, width));
                else RecordsetBuilder::appendLoaded(*chapter, std::span<const Variant>(values, width));
            }
            if (!group->slots.empty()) chapter->MoveFirst();
        }
        return chapter;
    }

    static RecordsetRef Relate(Recordset& parent, const ShapeCommand& command, const std::vector<RecordsetRef>& children)
    {
        const std::vector<FieldDef> parentDefs = Definitions(parent);
        const std::vector<std::uint32_t> parentSlots = LiveSlots(parent);

        // Child rows by relate key, each list in the child's order; then the group of every parent
        // row, counted so that the last parent row of a key can take the rows.
        std::vector<ChildGroups> groups(children.size());
        // groups is sized once and never resized, and references into an unordered_map survive
        // rehashing, so these pointers stay valid until the chapters are built.
        std::vector<std::vector<ChildGroup*>> groupOfParent(children.size());
        for (std::size_t c = 0; c < children.size(); ++c) {
            const ShapeChild& child = command.children[c];
            const std::vector<int> parentColumns = ColumnIndexes(parentDefs, child, true);
            const std::vector<int> childColumns = ColumnIndexes(Definitions(*children[c]), child, false);
            groups[c] = GroupRows(*children[c], childColumns);
            groupOfParent[c].reserve(parentSlots.size());
            for (std::uint32_t slot : parentSlots) {
                ChildGroup* group = nullptr;
                if (auto key = RelateKey(RecordsetBuilder::values(parent, slot), parentColumns)) {
                    auto it = groups[c].find(*key);
                    if (it != groups[c].end()) group = &it->second;
                }
                // Counting every use here, before any chapter is built, is what lets Chapter know
                // which call is the last.
                if (group) ++group->usesLeft;
                groupOfParent[c].push_back(group);
            }
        }

        RecordsetRef result = Recordset::Create();
        for (const FieldDef& def : parentDefs) result->Fields().Append(def);
        for (std::size_t c = 0; c < children.size(); ++c) {
            // Chapter fields follow all parent fields in APPEND order, so chapter c sits at index
            // parentFields + c; its definition also records the child's fields.
            result->Fields().Append(command.children[c].name, adChapter, 0, adFldIsChapter);
            SetChapterShape(result->Fields().DefinitionForUpdate(result->Fields().Count() - 1), *children[c]);
        }
        result->Open();
        const std::size_t parentFields = parentDefs.size();
        // One buffer serves every parent row; each of its values is assigned again before each
        // append.
        std::vector<Variant> row(parentFields + children.size());
        for (std::size_t p = 0; p < parentSlots.size(); ++p) {
            Variant* values = RecordsetBuilder::values(parent, parentSlots[p]);
            // Parent values are always moved, since each parent slot is read only once.
            for (std::size_t i = 0; i < parentFields; ++i) row[i] = std::move(values[i]);
            for (std::size_t c = 0; c < children.size(); ++c)
                row[parentFields + c] = Variant(ObjectRef(Chapter(*children[c], groupOfParent[c][p])));
            RecordsetBuilder::appendLoaded(*result, std::span<Variant>(row));
        }
        // MoveFirst only when rows exist; an empty result is left just as opened.
        if (result->RecordCount() > 0) result->MoveFirst();
        return result;
    }

    Connection& connection_;
    std::span<const Variant> parameters_;
    const ShapeOptions& options_;
    std::size_t next_ = 0;
};

} // namespace

// A new runner per call, so parameter binding starts again at the first value.
RecordsetRef ExecuteShape(Connection& connection, const ShapeCommand& command, std::span<const Variant> parameters,
                          const ShapeOptions& options)
{
    return PieceRunner(connection, parameters, options).Run(command, options.maxRecords);
}

RecordsetRef ExecuteShape(Connection& connection, std::string_view text, std::span<const Variant> parameters,
                          const ShapeOptions& options)
{
    // Parsing completes, or throws, before any statement runs.
    return ExecuteShape(connection, ShapeCommand::Parse(text), parameters, options);
}

} // namespace kv::shape
