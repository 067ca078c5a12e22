#include "platform/shape/ShapeExecutor.h"

#include "platform/shape/RelateKey.h"
#include "runtime/data/connection/Command.h"
#include "runtime/data/connection/Connection.h"

#include <unordered_map>

namespace kv::shape {

namespace {

struct Rows {
    std::vector<FieldDef> fields;
    std::vector<std::vector<Variant>> values;
};

// Runs one piece and answers its rows with their field definitions.
class PieceRunner {
public:
    PieceRunner(Connection& connection, std::span<const Variant> parameters, const ShapeOptions& options)
        : connection_(connection), parameters_(parameters), options_(options)
    {
    }

    RecordsetRef Run(const ShapeCommand& command, std::int32_t maxRecords)
    {
        RecordsetRef parent = Source(command.parent, maxRecords);
        if (command.children.empty()) return parent;
        std::vector<Rows> children;
        children.reserve(command.children.size());
        for (const ShapeChild& child : command.children) children.push_back(ReadRows(*Source(child.source, 0)));
        return Relate(*parent, command, children);
    }

private:
    RecordsetRef Source(const RowSource& source, std::int32_t maxRecords)
    {
        if (source.shape) return Run(*source.shape, maxRecords);
        const std::size_t count = static_cast<std::size_t>(source.placeholders);
        if (next_ + count > parameters_.size())
            throw EShapeError("SHAPE command: fewer parameters than \"?\" placeholders");
        Command command(connection_, source.statement);
        command.setCommandTimeout(options_.commandTimeout);
        command.setMaxRecords(maxRecords);
        command.Parameters().assign(parameters_.begin() + static_cast<std::ptrdiff_t>(next_),
                                    parameters_.begin() + static_cast<std::ptrdiff_t>(next_ + count));
        next_ += count;
        RecordsetRef rows = command.Execute();
        if (rows->State() != adStateOpen) throw EShapeError("SHAPE command: a piece returns no rows");
        return rows;
    }

    static Rows ReadRows(Recordset& recordset)
    {
        Rows rows;
        const int fieldCount = recordset.Fields().Count();
        for (int i = 0; i < fieldCount; ++i) rows.fields.push_back(recordset.Fields()[i].Definition());
        rows.values.reserve(static_cast<std::size_t>(recordset.RecordCount()));
        for (recordset.MoveFirst(); !recordset.Eof(); recordset.MoveNext()) {
            std::vector<Variant> row;
            row.reserve(static_cast<std::size_t>(fieldCount));
            for (int i = 0; i < fieldCount; ++i) row.push_back(recordset.Value(i));
            rows.values.push_back(std::move(row));
        }
        return rows;
    }

    static std::vector<int> ColumnIndexes(const std::vector<FieldDef>& fields, const ShapeChild& child, bool parentSide)
    {
        std::vector<int> indexes;
        for (const Relation& r : child.relations) {
            const std::string& name = parentSide ? r.parentColumn : r.childColumn;
            int found = -1;
            for (std::size_t i = 0; i < fields.size() && found < 0; ++i)
                if (SameFieldName(fields[i].name, name)) found = static_cast<int>(i);
            if (found < 0)
                throw EShapeError("SHAPE command: RELATE names the column \"" + name + "\", which the " +
                                  (parentSide ? "parent" : "child") + " command does not return");
            indexes.push_back(found);
        }
        return indexes;
    }

    static RecordsetRef Relate(Recordset& parent, const ShapeCommand& command, const std::vector<Rows>& children)
    {
        const int parentFields = parent.Fields().Count();
        std::vector<FieldDef> parentDefs;
        for (int i = 0; i < parentFields; ++i) parentDefs.push_back(parent.Fields()[i].Definition());

        // Child rows by relate key, each list in the child's order.
        std::vector<std::unordered_map<std::string, std::vector<std::size_t>>> groups(children.size());
        std::vector<std::vector<int>> parentColumns(children.size());
        for (std::size_t c = 0; c < children.size(); ++c) {
            const ShapeChild& child = command.children[c];
            parentColumns[c] = ColumnIndexes(parentDefs, child, true);
            const std::vector<int> childColumns = ColumnIndexes(children[c].fields, child, false);
            for (std::size_t r = 0; r < children[c].values.size(); ++r)
                if (auto key = RelateKey(children[c].values[r], childColumns)) groups[c][*key].push_back(r);
        }

        RecordsetRef result = Recordset::Create();
        for (const FieldDef& def : parentDefs) result->Fields().Append(def);
        for (const ShapeChild& child : command.children) result->Fields().Append(child.name, adChapter, 0, adFldIsChapter);
        result->Open();
        for (parent.MoveFirst(); !parent.Eof(); parent.MoveNext()) {
            std::vector<Variant> row;
            row.reserve(static_cast<std::size_t>(parentFields) + children.size());
            for (int i = 0; i < parentFields; ++i) row.push_back(parent.Value(i));
            for (std::size_t c = 0; c < children.size(); ++c) {
                RecordsetRef chapter = Recordset::Create();
                for (const FieldDef& def : children[c].fields) chapter->Fields().Append(def);
                chapter->Open();
                if (auto key = RelateKey(row, parentColumns[c])) {
                    auto it = groups[c].find(*key);
                    if (it != groups[c].end())
                        for (std::size_t r : it->second) chapter->LoadRow(std::span<const Variant>(children[c].values[r]));
                }
                if (chapter->RecordCount() > 0) chapter->MoveFirst();
                row.emplace_back(ObjectRef(chapter));
            }
            result->LoadRow(std::move(row));
        }
        if (result->RecordCount() > 0) result->MoveFirst();
        return result;
    }

    Connection& connection_;
    std::span<const Variant> parameters_;
    const ShapeOptions& options_;
    std::size_t next_ = 0;
};

} // namespace

RecordsetRef ExecuteShape(Connection& connection, const ShapeCommand& command, std::span<const Variant> parameters,
                          const ShapeOptions& options)
{
    return PieceRunner(connection, parameters, options).Run(command, options.maxRecords);
}

RecordsetRef ExecuteShape(Connection& connection, std::string_view text, std::span<const Variant> parameters,
                          const ShapeOptions& options)
{
    return ExecuteShape(connection, ShapeCommand::Parse(text), parameters, options);
}

} // namespace kv::shape
