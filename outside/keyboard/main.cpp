// kvteclado: the on-screen keyboard. Its command line is the rectangle of the control being typed
// into, "y h x2 w"; `--shot FILE` keeps a picture of the window in FILE and ends (for reviews).
// The launcher reaches it through its control socket (ControlServer.h).

#include "outside/keyboard/ControlServer.h"
#include "outside/keyboard/KeyboardPlacement.h"
#include "outside/keyboard/KeyboardWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

using namespace kv::keyboard;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QString shot;
    if (const auto at = arguments.indexOf(QStringLiteral("--shot")); at >= 0 && at + 1 < arguments.size()) {
        shot = arguments[at + 1];
        arguments.remove(at, 2);
    }

    KeyboardWindow window;
    window.adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(KeyboardGeometry(ControlRectFromArguments(arguments), window.sizeHint(), screen));

    ControlServer control({
        [&window] { return window.windowTitle(); },
        {},
        [&window] { window.BringToFront(); },
        [&window] {
            window.close();
            QApplication::quit();
        },
    });
    QString error;
    if (!control.Listen(&error)) {
        std::fprintf(stderr, "kvteclado: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    window.show();
    if (!shot.isEmpty()) {
        QTimer::singleShot(500, &window, [&window, shot] {
            const bool saved = window.grab().save(shot, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return application.exec();
}
