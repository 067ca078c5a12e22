#pragma once
// Pictures of the suite's resource library, fetched by name. The library is the folder "KvRes" of
// PNG files in the folder given (the system folder of the installation), where the desktop platform
// this system grew on kept a resource library "KvRes.dll" with bitmaps: the picture of a resource
// name is "<name>.png" there, found ignoring case.
//
// Nothing here raises: a missing folder or file, a file that is not a PNG image or a name that could
// reach outside the library all leave the image with the picture it had.

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

class QLabel;

namespace kv::launcher {

// The library's folder inside the folder given (the one place that maps the resource library to a
// folder); found ignoring case like the pictures in it.
inline constexpr std::string_view ResourceLibrary = "KvRes";

// Loads the picture `name` of the library in `folder` into `image`. A name holding "/", "\", ".."
// or NUL is no resource name and gives no picture.
void LoadResourcePicture(QLabel& image, const std::filesystem::path& folder, std::string_view name);

// The picture named "<kind>_<part2>_<part3>_<part4>" from the library in `folder`.
void LoadSplashPicture(QLabel& image, const std::filesystem::path& folder, std::string_view kind,
                       std::string_view part2, std::string_view part3, std::string_view part4);

} // namespace kv::launcher
