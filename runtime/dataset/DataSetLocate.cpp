// Locate and Lookup: a search through a clone of the recordset, so the dataset's own cursor moves
// only when a record is found (Locate) or never (Lookup).

#include "runtime/dataset/DataSet.h"

#include "runtime/dataset/DataSetErrors.h"
#include "runtime/text/Text.h"

namespace kv {

namespace {

// Strips spaces and tabs at both ends; an empty or all-blank name gives an empty view, which
// fieldList then skips.
std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool isText(const Variant& v) { return v.deref().type() == VT_BSTR; }

bool keyMatches(const Variant& value, const Variant& key, TLocateOptions options)
{
    const bool keyNull = key.isNull() || key.isEmpty();
    const bool valueNull = value.isNull() || value.isEmpty();
    // Null and Empty count as the same missing value: a missing key matches only a missing value,
    // never a present one.
    if (keyNull || valueNull) return keyNull && valueNull;
    // Text comparison applies only when some option is set and either side is a string; with no
    // options, or two non-strings, VarSameValue decides. With loPartialKey, the key "Smi" matches
    // "Smith" but not the reverse.
    if (options != 0 && (isText(value) || isText(key))) {
        std::string a = VarToStr(value);
        std::string b = VarToStr(key);
        if (options & loCaseInsensitive) {
            a = text::fold(a);
            b = text::fold(b);
        }
        return (options & loPartialKey) ? a.starts_with(b) : a == b;
    }
    try {
        return VarSameValue(value, key);
    } catch (const Exception&) {
        return false;   // values that cannot be compared do not match
    }
}

} // namespace

std::vector<TField*> TDataSet::fieldList(std::string_view names) const
{
    std::vector<TField*> list;
    // Splits on ';' and drops blank parts, so "Id; Name;" yields the fields Id and Name, each
    // looked up with FieldByName.
    while (!names.empty()) {
        const auto semicolon = names.find(';');
        const std::string_view name = trimmed(names.substr(0, semicolon));
        if (!name.empty()) list.push_back(&FieldByName(name));
        names = semicolon == std::string_view::npos ? std::string_view() : names.substr(semicolon + 1);
    }
    return list;
}

std::optional<TBookmark> TDataSet::findRecord(std::string_view keyFields, const Variant& keyValues,
                                              TLocateOptions options) const
{
    checkActive();
    const std::vector<TField*> keys = fieldList(keyFields);
    for (TField* key : keys) {
        if (!key->isDataField() || key->fieldNo_ <= 0) DatabaseErrorFmt(dataset_text::NotDataField, {key->FieldName()}, this);
    }
    std::vector<Variant> wanted;
    const Variant& given = keyValues.deref();
    // An array of key values is read flat, one element per key field in the same order; any other
    // value is the single key.
    if (given.isArray()) {
        for (std::size_t i = 0; i < given.array().elementCount(); ++i) wanted.push_back(given.array().getFlat(i));
    } else {
        wanted.push_back(given);
    }
    if (wanted.size() != keys.size() || keys.empty()) DatabaseError(dataset_text::KeyCountMismatch, this);

    // Searches the reader clone, so the dataset's own cursor stays put while the filter and sort
    // it shows still apply; the first match in that order wins.
    const RecordsetRef& rows = reader();
    if (rows->RecordCount() == 0) return std::nullopt;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        bool all = true;
        for (std::size_t i = 0; i < keys.size() && all; ++i) all = keyMatches(rows->Value(keys[i]->fieldNo_ - 1), wanted[i], options);
        if (all) return rows->Bookmark();
    }
    return std::nullopt;
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    const auto found = findRecord(keyFields, keyValues, options);
    if (!found) return false;
    DoBeforeScroll();
    gotoBookmarkRaw(*found);
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields)
{
    // Lookup passes no options, so keys compare only by VarSameValue.
    const auto found = findRecord(keyFields, keyValues, 0);
    const std::vector<TField*> results = fieldList(resultFields);
    if (!found || results.empty()) return Variant::null();
    std::vector<Variant> calculated;
    std::vector<Variant> values;
    for (TField* field : results) {
        if (field->isDataField()) {
            values.push_back(field->fieldNo_ > 0 ? recordset_->ValueAt(*found, field->fieldNo_ - 1) : Variant::null());
        } else {
            // The calculated and lookup values of the found row are computed once, on first need,
            // through calculateRow, then shared by every later non-data result field.
            if (calculated.empty()) calculateRow(*found, calculated);
            values.push_back(calculated[static_cast<std::size_t>(field->index_)]);
        }
    }
    // One result field gives its value alone; several give a variant array in the order they were
    // named.
    return values.size() == 1 ? values.front() : VarArrayOf(values);
}

} // namespace kv
