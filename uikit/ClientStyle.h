#pragma once
// The visual style each user chooses for the launcher's windows, kept in the per-user settings file
// `Cliente_<user>.ini` of the launcher's working folder.

#include <filesystem>
#include <string_view>

namespace kv::uikit {

// The look-and-feel kinds, in their stored order.
enum TcxLookAndFeelKind { lfFlat = 0, lfStandard = 1, lfUltraFlat = 2, lfOffice11 = 3 };

// `Estilo` of [Estilos] in `folder`/Cliente_<userName>.ini (the file name found ignoring case):
// 1 gives lfStandard, 2 lfFlat, 3 lfUltraFlat; anything else, a missing key or file, gives lfOffice11.
// A user name that could leave the folder ("/", "\", "..", NUL) reads as no file.
TcxLookAndFeelKind ReadClientStyle(const std::filesystem::path& folder, std::string_view userName);

} // namespace kv::uikit
