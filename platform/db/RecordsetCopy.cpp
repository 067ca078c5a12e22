// Row-by-row copies between recordsets that keep each row's batch status, and emptying. A row's
// status cannot be assigned directly; it is rebuilt through the same edits that made it: a committed
// row with the source's original values, then the pending change on top of it.
#include "platform/db/TKvDB.h"

#include "platform/db/DbVariants.h"

#include <vector>

namespace kv {

namespace {

// Puts a recordset's filter back when the copy or the emptying is over, whatever happened.
class FilterKeeper {
public:
    explicit FilterKeeper(Recordset& rs) : rs_(rs), saved_(rs.Filter()) {}
    ~FilterKeeper()
    {
        try {
            rs_.setFilter(saved_);
        } catch (...) {
            // A filter that held before still parses; nothing else can fail here that the caller
            // would not already have seen.
        }
    }
    FilterKeeper(const FilterKeeper&) = delete;
    FilterKeeper& operator=(const FilterKeeper&) = delete;

private:
    Recordset& rs_;
    Variant saved_;
};

// A field of the source with its namesake in the destination.
struct FieldPair {
    int source;
    int destination;
    bool chapter;
    bool updatable;
};

std::vector<FieldPair> matchFields(const Recordset& source, const Recordset& destination)
{
    std::vector<FieldPair> pairs;
    const Fields& from = source.Fields();
    const Fields& to = destination.Fields();
    for (int i = 0; i < from.Count(); ++i) {
        const int j = to.IndexOf(from.Item(i).Name());
        if (j < 0) continue;
        const bool sourceChapter = from.Item(i).Type() == adChapter;
        const bool destinationChapter = to.Item(j).Type() == adChapter;
        if (sourceChapter != destinationChapter) continue;   // a chapter and a value cannot take each other
        const bool updatable = (to.Item(j).Attributes() & (adFldUpdatable | adFldUnknownUpdatable)) != 0;
        pairs.push_back({i, j, sourceChapter, updatable});
    }
    return pairs;
}

std::vector<int> chapterFields(const Recordset& rs)
{
    std::vector<int> chapters;
    for (int i = 0; i < rs.Fields().Count(); ++i)
        if (rs.Fields().Item(i).Type() == adChapter) chapters.push_back(i);
    return chapters;
}

void emptyChildren(Recordset& rs, const std::vector<int>& chapters)
{
    for (int field : chapters)
        if (RecordsetRef child = VarToRecordsetRef(rs.Value(field))) TTalvoRecordset::EmptyRecordset(*child);
}

// Every visible row of the recordset deleted (new rows vanish, the others become pending deletions).
void deleteVisibleRows(Recordset& rs)
{
    rs.MoveFirst();
    while (!rs.Eof()) {
        rs.Delete();
        rs.MoveNext();
    }
}

} // namespace

void TTalvoRecordset::CopyRecord(Recordset& s, Recordset& d)
{
    const std::int32_t status = s.Status();
    const bool isNew = (status & adRecNew) != 0;
    const bool isModified = (status & adRecModified) != 0;
    const bool isDeleted = (status & adRecDeleted) != 0;
    const std::vector<FieldPair> pairs = matchFields(s, d);

    d.AddNew();
    // The destination's children are part of the row from the start, so that they belong to its
    // committed values and do not make the row count as modified.
    for (const FieldPair& p : pairs) {
        if (!p.chapter || VarToRecordsetRef(d.Value(p.destination))) continue;
        if (RecordsetRef child = VarToRecordsetRef(s.Value(p.source)))
            d.setValue(p.destination, Variant::dispatch(CloneRecordsetStructure(*child)));
    }

    if (!isNew) {
        // The source's values before its pending change become the destination's committed row.
        for (const FieldPair& p : pairs)
            if (!p.chapter && p.updatable) d.setValue(p.destination, s.Fields().Item(p.source).OriginalValue());
        d.Update();
        d.UpdateBatch(adAffectCurrent);
    }

    if (isModified || isNew) {
        bool changed = false;
        int anyField = -1;
        for (const FieldPair& p : pairs) {
            if (p.chapter || !p.updatable) continue;
            if (anyField < 0) anyField = p.destination;
            const Variant current = s.Value(p.source);
            if (!VariantsEqual(current, d.Value(p.destination))) {
                d.setValue(p.destination, current);
                changed = true;
            }
        }
        // A modification that brought the values back still counts as one in the source: writing a
        // value over itself makes the destination's row modified too.
        if (!changed && anyField >= 0) d.setValue(anyField, d.Value(anyField));
        d.Update();
    }

    // Children of a deleted row can still be read here, so its deletion need not be undone first.
    for (const FieldPair& p : pairs) {
        if (!p.chapter) continue;
        RecordsetRef from = VarToRecordsetRef(s.Value(p.source));
        RecordsetRef to = VarToRecordsetRef(d.Value(p.destination));
        if (from && to) CopyRecordsetRows(*from, *to);
    }

    if (isDeleted) {
        for (const FieldPair& p : pairs)
            if (p.chapter)
                if (RecordsetRef to = VarToRecordsetRef(d.Value(p.destination))) deleteVisibleRows(*to);
        d.Delete();
    }
}

void TTalvoRecordset::CopyRecordsetRows(Recordset& source, Recordset& destination)
{
    FilterKeeper keep(source);
    source.setFilter(adFilterPendingRecords);
    for (source.MoveFirst(); !source.Eof(); source.MoveNext())
        if (source.Status() & adRecDeleted) CopyRecord(source, destination);
    source.setFilter(adFilterNone);
    for (source.MoveFirst(); !source.Eof(); source.MoveNext()) CopyRecord(source, destination);
}

void TTalvoRecordset::EmptyRecordset(Recordset& rs)
{
    FilterKeeper keep(rs);
    const std::vector<int> chapters = chapterFields(rs);
    if (!chapters.empty()) {
        // Pending deletions are hidden from the unfiltered view; their children are emptied too.
        rs.setFilter(adFilterPendingRecords);
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (rs.Status() & adRecDeleted) emptyChildren(rs, chapters);
    }
    rs.setFilter(adFilterNone);
    rs.MoveFirst();
    while (!rs.Eof()) {
        emptyChildren(rs, chapters);
        rs.Delete();
        rs.MoveNext();
    }
    // Every row is deleted now, so committing the whole batch commits exactly those deletions.
    rs.UpdateBatch(adAffectAll);
}

} // namespace kv
