#pragma once
// The layout of the status text that the maintenance tool leaves as the value of fn_DataProvider,
// and the reading of its status letter. Positions count characters from 1; the text that the check
// reads has one character per byte of the stored value (see TKvVelmorDBStatus::ByteArrayToText).
//
//   1..8    "KVSTATUS"   signature (not read by the check)
//   9..12   "0001"       layout version (not read by the check)
//   13..16  "0017"       first number: it ends at kStatusAnchor; the position where the second starts
//   17..20  "0021"       second number: the position of the status letter
//   21      the letter   "Z" sound, "P" not examined, "K" faults found, "I" faults found by the installer
//
// Only kStatusAnchor is fixed: the two numbers may point anywhere in the text, so the tool may add
// fields without moving the letter out of reach of older checks.

#include <string>
#include <string_view>

namespace kv::dbstatus {

// The position where the first 4-digit number ends.
inline constexpr int kStatusAnchor = 16;

// The status text the maintenance tool writes for `letter` (any byte; only "Z" is sound).
std::string MakeStatusText(char letter);

// The status letter of a status text (UTF-8, as ByteArrayToText gives it): the characters
// kStatusAnchor - 3 .. kStatusAnchor read as an integer (Delphi's StrToInt rules) give the position
// of the second number's four characters, which give the position of the letter. A slice that does
// not lie wholly inside the text raises EKvVelmorDBDataCheckError; a slice inside it that is not a
// number raises EConvertError.
std::string StatusLetter(std::string_view statusText);

} // namespace kv::dbstatus
