#pragma once
// The pictures of modules and menu folders, drawn in code: a module is a coloured tile with a
// mark of its own, a folder a tabbed folder in a colour of its own. An image list filled by
// AppendMenuPictures holds the module pictures first and the folder pictures from
// ModuleImageCount on (MenuImages.h).

#include <QPixmap>

namespace kv::uikit {
class TImageList;
}

namespace kv::launcher {

QPixmap ModulePicture(int index, int size);
QPixmap FolderPicture(int index, int size);

// Appends every module picture, then every folder picture, at the list's size.
void AppendMenuPictures(uikit::TImageList& images);

} // namespace kv::launcher
