/*
 * Small helpers shared by the tiers: finding a recordset inside an object-typed variant, splitting
 * argument texts the way message formatting expects, padding version groups so versions compare as
 * texts, and reading a variant's type through a reference. IncludeBackslash only forwards to
 * TKvSystemInfo.
 */
#include "platform/result/VariantHelpers.h"

#include "platform/app/TKvSystemInfo.h"

namespace kv {

RecordsetRef VarToRecordsetIntf(const Variant& v)
{
    // Any other type, Empty and Null included, gives nullptr without calling VarToRecordsetRef.
    switch (v.type()) {
    case VT_DISPATCH:
    case VT_DISPATCH | VT_BYREF:
    case VT_UNKNOWN: return VarToRecordsetRef(v);
    default: return nullptr;
    }
}

void SplitString(std::vector<std::string>& list, std::string_view text, std::string_view separator)
{
    if (text.empty()) return;
    std::size_t start = 0;
    // With an empty separator nothing is split, and the whole text becomes one piece.
    if (!separator.empty()) {
        for (std::size_t found; (found = text.find(separator, start)) != std::string_view::npos;
             start = found + separator.size())
            list.emplace_back(text.substr(start, found - start));
    }
    // Whatever follows the last separator is the last piece. For example, "a~b\nc" with "~" gives
    // "a" and "b", and "a~" gives "a" and "".
    std::string_view last = text.substr(start);
    list.emplace_back(last.substr(0, last.find('\n')));
}

std::string IncludeBackslash(std::string_view path)
{
    return TKvSystemInfo::IncludeBackslash(path);
}

std::string NormalizeVersion(std::string_view version)
{
    std::string out;
    if (version.empty()) return out;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        std::string_view group = version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // An empty group is padded to "000", so "1..2" gives "001.000.002" and "1." gives
        // "001.000".
        if (group.size() < 3) out.append(3 - group.size(), '0');
        out += group;
        if (dot == std::string_view::npos) break;
        out += '.';
        start = dot + 1;
    }
    return out;
}

VarTypeCode VarTypeOf(const Variant& v) noexcept
{
    return v.deref().type();
}

} // namespace kv
