#pragma once
// Small helpers of the splash and about-box tests: PNG files of one colour, and grabs of a window
// kept for review when KV_SHOT_DIR names a folder.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kv::launcher::testing {

inline void WritePng(const std::filesystem::path& file, QSize size, const QColor& colour)
{
    std::filesystem::create_directories(file.parent_path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(QString::fromStdString(file.string()), "PNG");
}

inline void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The colour at the middle of the label's picture; invalid when it has none.
inline QColor PictureColour(const QLabel& label)
{
    const QPixmap picture = label.pixmap();
    if (picture.isNull())
        return {};
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

inline void KeepShot(QWidget& window, const std::string& name)
{
    if (const char* folder = std::getenv("KV_SHOT_DIR"))
        window.grab().save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string()));
}

} // namespace kv::launcher::testing
