#pragma once
// Shared by the tests that run under a virtual display: show a gallery, grab it, keep the PNG.

#include <QImage>
#include <QWidget>

#include <string>

namespace kv::uikit::test {

// Shows `widget` as a window, lets it paint and returns its image.
QImage shoot(QWidget& widget);
// The image of `child` alone, as it stands inside its shown window.
QImage shootChild(QWidget& child);
// Saves `image` as <name>.png in the folder KV_SHOT_DIR names (for review); silent without it.
void keepShot(const QImage& image, const char* name);
// "r,g,b" of a pixel, for readable failures.
std::string rgbText(QRgb pixel);

} // namespace kv::uikit::test
