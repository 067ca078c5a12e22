// Draws the launcher's pictures once; the PNG files it writes are kept in the repository:
//   draw-launcher-pictures <logo folder> <about folder>
// The splash logos (360x106) go into the first folder, the demo installation's about-box picture
// (315x91, named as the about box looks it up) into the second. A coloured band, the name in large
// letters and a short line under it; the lowest 16 rows stay plain because the splash puts the
// application-name caption over them.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

struct Picture {
    const char* file;
    QSize size;
    QColor band;        // the background
    QColor accent;      // the stripe on the left and the rule under the name
    const char* name;
    const char* line;   // under the name
    int namePixels;
};

QImage draw(const Picture& p)
{
    QImage image(p.size, QImage::Format_RGB32);
    image.fill(p.band);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const int h = p.size.height();
    const int w = p.size.width();
    painter.fillRect(0, 0, 10, h, p.accent);
    painter.fillRect(10, 0, 3, h, p.band.lighter(125));

    QFont nameFont("DejaVu Sans", -1, QFont::Bold);
    nameFont.setPixelSize(p.namePixels);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, p.namePixels / 10.0);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    const int nameTop = h * 12 / 100;
    painter.drawText(QRect(28, nameTop, w - 40, p.namePixels + 8), Qt::AlignLeft | Qt::AlignVCenter, p.name);

    const int ruleY = nameTop + p.namePixels + 12;
    painter.fillRect(28, ruleY, w * 45 / 100, 2, p.accent);

    QFont lineFont("DejaVu Sans");
    lineFont.setPixelSize(12);
    painter.setFont(lineFont);
    painter.setPen(QColor(235, 240, 245));
    painter.drawText(QRect(28, ruleY + 4, w - 40, 18), Qt::AlignLeft | Qt::AlignVCenter, p.line);
    return image;
}

bool write(const QString& folder, const Picture& p)
{
    const QString path = QDir(folder).filePath(p.file);
    if (draw(p).save(path, "PNG"))
        return true;
    std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: draw-launcher-pictures <carpeta de logos> <carpeta KvRes>\n");
        return 2;
    }
    const QSize logo(360, 106);
    const Picture logos[] = {
        {"talvo.png", logo, QColor(0x1f, 0x4e, 0x86), QColor(0x5f, 0xb3, 0xe8), "TALVO", "Plataforma de gestión", 46},
        {"cavel.png", logo, QColor(0x7a, 0x1b, 0x33), QColor(0xe0, 0x9a, 0x3c), "CAVEL", "Edición restaurantes", 46},
        {"brumo.png", logo, QColor(0x24, 0x5e, 0x3a), QColor(0x9c, 0xd0, 0x6a), "BRUMO", "Gestión empresarial", 46},
        {"inicio.png", logo, QColor(0x3e, 0x4a, 0x57), QColor(0xa9, 0xb6, 0xc3), "Bienvenido", "Preparando el escritorio", 40},
    };
    const Picture about = {"SPLASH_0_CL_1.png", QSize(315, 91), QColor(0x1f, 0x4e, 0x86), QColor(0x5f, 0xb3, 0xe8),
                           "TALVO", "Plataforma de gestión · Chile", 38};
    bool ok = true;
    for (const Picture& p : logos)
        ok = write(argv[1], p) && ok;
    ok = write(argv[2], about) && ok;
    return ok ? 0 : 1;
}
