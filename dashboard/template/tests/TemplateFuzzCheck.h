#pragma once
// What the template fuzz target asserts for one input, shared with the test that replays its seed
// corpus. The input is a template, optionally followed by NUL-separated overrides of the value's
// format, text and type: template [\0 format [\0 value [\0 type]]].
//
// Checks: rendering ends (with a page or one of our exceptions); the page grows at most linearly
// with the input times the rows; no "<" of a recordset value reaches the page unescaped.

#include <string>
#include <string_view>

namespace kv::dashboard::testing {

// Empty when the input passes, otherwise what went wrong.
std::string checkTemplateInput(std::string_view input);

} // namespace kv::dashboard::testing
