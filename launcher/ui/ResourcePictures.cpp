#include "launcher/ui/ResourcePictures.h"

#include "runtime/os/Os.h"

#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include <cstdint>
#include <system_error>

namespace kv::launcher {

namespace {

// The library's pictures are logos of a few hundred pixels; anything far larger is not one of
// them, and a PNG header may claim sizes whose pixels would not fit in memory.
constexpr qint64 MaxPictureFileBytes = 8 * 1024 * 1024;
constexpr int MaxPictureSide = 4096;

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// The PNG at `path`, or a null image when the file is too big or not a PNG. The format is not
// guessed from the contents: the library holds PNG files only.
QImage ReadPng(const std::filesystem::path& path)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path, error);
    if (error || bytes > static_cast<std::uintmax_t>(MaxPictureFileBytes))
        return {};
    QImageReader reader(QString::fromStdString(path.string()), "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide)
        return {};
    return reader.read();
}

} // namespace

void LoadResourcePicture(QLabel& image, const std::filesystem::path& folder, std::string_view name)
{
    if (folder.empty() || !IsPlainName(name))
        return;
    const std::string inLibrary = std::string(ResourceLibrary) + "/" + std::string(name) + ".png";
    const auto file = os::findPathIgnoringCase(inLibrary, folder);
    if (!file)
        return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error))
        return;
    const QImage picture = ReadPng(*file);
    if (!picture.isNull())
        image.setPixmap(QPixmap::fromImage(picture));
}

void LoadSplashPicture(QLabel& image, const std::filesystem::path& folder, std::string_view kind,
                       std::string_view part2, std::string_view part3, std::string_view part4)
{
    std::string name(kind);
    for (std::string_view part : {part2, part3, part4})
        (name += '_') += part;
    LoadResourcePicture(image, folder, name);
}

} // namespace kv::launcher
