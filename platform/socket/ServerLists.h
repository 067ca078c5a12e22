#pragma once
// The class lists a peer may ask for, read from the ClassesRoot hive.
//
// Data brokers: every CLSID\{clsid} that has the subkeys "ProgID", "TypeLib", "Version" and
// "Borland DataBroker", no subkey "Control", and (when a check value is given) a subkey named by
// the check value whose default value is "1". Its program id is the default value of "ProgID".
//
// Classes of a component category: every CLSID\{clsid} with the subkey
// "Implemented Categories\{category}" (the layout component categories are registered in).

#include "runtime/com/Guid.h"
#include "runtime/variant/Variant.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

std::vector<std::string> ListDataBrokers(std::string_view checkValue);
std::vector<Guid> ClassesOfCategory(const Guid& category);
// The default value of CLSID\{clsid}\ProgID; none when absent or empty.
std::optional<std::string> ProgIdOfClass(const Guid& clsid);
// A one-dimensional text array from 0, or Null for no names.
Variant ListToVariant(const std::vector<std::string>& names);

} // namespace kv
