#pragma once
// Small helpers on variants, paths, version texts and text splitting that several tiers share.

#include "platform/files/FileVersion.h"   // GetFileVersionText
#include "runtime/data/Recordset.h"
#include "runtime/variant/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The recordset held by a variant of type 9 (dispatch), 16393 (dispatch by reference) or 13
// (unknown); nullptr for any other variant or an object that is no recordset.
RecordsetRef VarToRecordsetIntf(const Variant& v);

// Appends the pieces of `text` between occurrences of `separator`, in order; the last piece ends
// before its first line feed. An empty text adds nothing.
void SplitString(std::vector<std::string>& list, std::string_view text, std::string_view separator);

// The path with the path separator ("/") appended unless it already ends with one; "" gives "/".
std::string IncludeBackslash(std::string_view path);

// Every dot-separated group left-padded with "0" to three digits ("7.10.4" -> "007.010.004"); longer
// groups stay as they are; "" stays "". Versions normalised this way compare correctly as texts.
std::string NormalizeVersion(std::string_view version);

// The type code of the variant's data, looked up through a by-reference variant.
VarTypeCode VarTypeOf(const Variant& v) noexcept;

} // namespace kv
