// The main of a gallery program: KV_GALLERY_BUILDER names the builder, KV_GALLERY_TITLE the window
// title. `--shot FILE` saves the window as a PNG once it is shown and exits.

#include "uikit/gallery/Galleries.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QString shot;
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf("--shot"); at >= 0) {
        if (at + 1 >= arguments.size()) {
            std::cerr << "usage: " << argv[0] << " [--shot FILE]\n";
            return 2;
        }
        shot = arguments[at + 1];
    }
    const std::unique_ptr<QWidget> window(kv::uikit::gallery::KV_GALLERY_BUILDER());
    window->setWindowTitle(QString::fromUtf8(KV_GALLERY_TITLE));
    window->show();
    if (shot.isEmpty()) return QApplication::exec();
    // Give the window manager (if any) a moment to map the window before grabbing it.
    QTimer::singleShot(300, [&] {
        const bool saved = window->grab().save(shot, "PNG");
        if (!saved) std::cerr << argv[0] << ": could not write " << shot.toStdString() << '\n';
        QApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
