#pragma once
// Which picture the main window shows for a module and for a menu folder. Module pictures come
// first in the window's image list; the folder ("branch") pictures are appended after them, so a
// folder's index in that list is its branch index plus the count of module pictures.

#include <cstdint>
#include <string_view>

namespace kv::launcher {

inline constexpr int NoModuleImage = -1;
inline constexpr int NoFolderImage = 255;
// The count of module pictures: where the branch pictures start in the window's image list.
inline constexpr int ModuleImageCount = 30;
inline constexpr int FolderImageCount = 37;

// The module's picture; NoModuleImage for a module without one. Outside the Talvo platform the
// modules are numbered 10000 lower, so the number is raised first.
int ModuleImageIndex(std::int32_t moduleNumber, bool talvoPlatform);

// The picture of a first-level folder by its text (compared in Unicode lower case);
// NoFolderImage when the text has none. Module 13 shows its imports differently.
int FolderImageIndex(std::string_view text, std::int32_t moduleNumber);

// Module 10007 also marks the folders of the second level.
bool HasSecondLevelFolderImages(std::int32_t moduleNumber);

} // namespace kv::launcher
