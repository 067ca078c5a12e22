#include "DialogTestSupport.h"

#include "launcher/core/TLogueoDesktop.h"
#include "launcher/ui/HtmlHelpBinding.h"
#include "launcher/ui/MessageBoxLayout.h"
#include "launcher/ui/MessageBoxService.h"
#include "launcher/ui/TalvoMessageBox.h"
#include "runtime/com/IDispatchObj.h"
#include "runtime/ini/tests/TempFolder.h"
#include "runtime/registry/tests/ScopedEnv.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kv::launcher::testing {
namespace {

QMessageBox* asBox(QWidget* dialog)
{
    return qobject_cast<QMessageBox*>(dialog);
}

QString informativeText(QWidget* dialog)
{
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    return label && label->isVisible() ? label->text() : QString();
}

// Each box shows its kind's buttons in the system's order and answers the number of the one pressed.
TEST(MessageBoxService, PressedButtonGivesItsNumber)
{
    struct Case {
        std::int32_t flags;
        std::vector<QString> buttons;
        QString pressed;
        std::int32_t answer;
        QMessageBox::Icon icon;
    };
    const std::vector<Case> cases{
        {0x40, {"Aceptar"}, "Aceptar", IDOK, QMessageBox::Information},
        {0x21, {"Aceptar", "Cancelar"}, "Cancelar", IDCANCEL, QMessageBox::Question},
        {0x12, {"Anular", "Reintentar", "Omitir"}, "Omitir", IDIGNORE, QMessageBox::Critical},
        {0x33, {"Sí", "No", "Cancelar"}, "No", IDNO, QMessageBox::Warning},
        {0x24, {"Sí", "No"}, "Sí", IDYES, QMessageBox::Question},
        {0x5, {"Reintentar", "Cancelar"}, "Reintentar", IDRETRY, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        std::vector<QString> shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenDialogShows("QMessageBox", [&](QWidget* box) {
            shown = buttonTexts(box);
            icon = asBox(box)->icon();
            keepShot(box, QStringLiteral("message-box-%1").arg(c.flags, 2, 16, QLatin1Char('0')));
            clickButton(box, c.pressed);
        });
        EXPECT_EQ(MessageBoxService::Show(nullptr, "¿Desea continuar?", "Pregunta", c.flags), c.answer)
            << std::hex << c.flags;
        EXPECT_EQ(shown, c.buttons) << std::hex << c.flags;
        EXPECT_EQ(icon, c.icon) << std::hex << c.flags;
    }
}

// Closing a box (Escape, or its title bar's button) never says yes: it presses Cancel when the box
// has one, else No, else Abort; Enter presses the default button. A question such as "¿Está seguro
// de que desea cerrar la sesión?" left with Escape keeps the session.
TEST(MessageBoxService, ClosingNeverAnswersYes)
{
    struct Case {
        std::int32_t flags;
        bool escape;
        std::int32_t answer;
    };
    for (const Case& c : std::vector<Case>{{0x1, true, IDCANCEL}, {0x3, false, IDCANCEL}, {0x4, true, IDNO},
                                           {0x24, false, IDNO}, {0x24, true, IDNO}, {0x104, false, IDNO},
                                           {0x202, true, IDABORT}, {0x0, true, IDOK}, {0x101, false, IDCANCEL}}) {
        whenDialogShows("QMessageBox", [&](QWidget* box) {
            if (c.escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        EXPECT_EQ(MessageBoxService::Show(nullptr, "Texto", "Aviso", c.flags), c.answer)
            << std::hex << c.flags << (c.escape ? " escape" : " close");
    }
    whenDialogShows("QMessageBox", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(MessageBoxService::Show(nullptr, "Texto", "Aviso", 0x104), IDNO);
    whenDialogShows("QMessageBox", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    EXPECT_EQ(MessageBoxService::Show(nullptr, "Texto", "Aviso", 0x24), IDYES);
}

// The core's closing question goes through the installed service: Escape on it is a no.
TEST(MessageBoxService, EscapeOnTheCoresYesNoQuestionAnswersNo)
{
    const ScopedMessageBoxService service;
    whenDialogShows("QMessageBox", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(desktop().systemMessageBox(0, "¿Está seguro de que desea cerrar la sesión de BRUMO?", "BRUMO", 36), IDNO);
}

// The help flag adds "Ayuda" last: pressing it tells the help handler the box's owner and leaves the
// box open; the box then answers as usual, and Escape after a help request is still the close answer.
TEST(MessageBoxService, HelpButtonAsksForHelpAndKeepsTheBoxOpen)
{
    QWidget window;
    window.show();
    std::vector<QWidget*> asked;
    MessageBoxService::SetHelpHandler([&](QWidget* owner) { asked.push_back(owner); });
    struct Case {
        bool escapeAfterHelp;
        std::int32_t answer;
    };
    for (const Case& c : std::vector<Case>{{false, IDOK}, {true, IDOK}}) {
        asked.clear();
        std::vector<QString> shown;
        bool openAfterHelp = false;
        whenDialogShows("QMessageBox", [&](QWidget* box) {
            shown = buttonTexts(box);
            clickButton(box, "Ayuda");
            openAfterHelp = box->isVisible();
            if (c.escapeAfterHelp)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                clickButton(box, "Aceptar");
        });
        EXPECT_EQ(MessageBoxService::Show(&window, "No se pudo grabar.", "Error", 0x4010), c.answer);
        EXPECT_EQ(shown, (std::vector<QString>{"Aceptar", "Ayuda"}));
        EXPECT_TRUE(openAfterHelp);
        EXPECT_EQ(asked, std::vector<QWidget*>{&window});
    }
    whenDialogShows("QMessageBox", [&](QWidget* box) {
        clickButton(box, "Ayuda");
        box->close();
    });
    EXPECT_EQ(MessageBoxService::Show(&window, "¿Seguir?", "Pregunta", 0x4024), IDNO);
    MessageBoxService::SetHelpHandler(nullptr);
}

// Texts come from servers and logs: markup is shown as typed, and CR LF is a line break.
TEST(MessageBoxService, TextsArePlainAndKeepTheirLines)
{
    QString text, title;
    bool topMost = false;
    whenDialogShows("QMessageBox", [&](QWidget* box) {
        text = asBox(box)->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        title = box->windowTitle();
        topMost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        clickButton(box, "Aceptar");
    });
    MessageBoxService::Show(nullptr, "<b>Línea 1</b>\r\nLínea 2", "Atención", 0x40000);
    EXPECT_EQ(text, QStringLiteral("<b>Línea 1</b>\nLínea 2"));
    EXPECT_EQ(title, QStringLiteral("Atención"));
    EXPECT_TRUE(topMost);
}

// The core speaks of owners as window numbers: ours map back to their widget while the service
// is installed, and the core's own box comes back when it goes.
TEST(MessageBoxService, InstalledServiceShowsTheCoresBoxesOverTheOwnerWindow)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    const auto owner = static_cast<std::int32_t>(window.winId());
    EXPECT_EQ(MessageBoxService::OwnerWidget(owner), &window);
    EXPECT_EQ(MessageBoxService::OwnerWidget(0), nullptr);
    EXPECT_EQ(MessageBoxService::OwnerWidget(0x7FFF0001), nullptr);

    {
        const ScopedMessageBoxService service;
        QWidget* parent = nullptr;
        whenDialogShows("QMessageBox", [&](QWidget* box) {
            parent = box->parentWidget();
            clickButton(box, "No");
        });
        EXPECT_EQ(desktop().systemMessageBox(owner, "¿Cerrar?", "Salir", 0x24), IDNO);
        EXPECT_EQ(parent, &window);
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(desktop().systemMessageBox(owner, "¿Cerrar?", "Salir", 0x124), IDNO);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Salir: ¿Cerrar?\n");
}

// The detailed box of the automation object: the detail under the text and, when the flags offer
// it, "Más información" answering 11; the second showing does not offer it again.
TEST(TalvoMessageBox, DetailedBoxOffersMoreInformationOnce)
{
    RegisterTalvoMessageBox();
    RegisterTalvoMessageBox();   // a second call changes nothing
    const auto object = automationClasses().create("btmsg.talvomessagebox");
    ASSERT_TRUE(object);

    struct Case {
        std::int32_t flags;
        std::vector<QString> buttons;
        QString pressed;
        std::int32_t answer;
    };
    for (const Case& c : std::vector<Case>{{0x200030, {"Aceptar", "Más información"}, "Más información", 11},
                                           {0x240030, {"Aceptar"}, "Aceptar", IDOK},
                                           {0x30, {"Aceptar"}, "Aceptar", IDOK}}) {
        std::vector<QString> shown;
        QString detail;
        bool topMost = true;
        whenDialogShows("QMessageBox", [&](QWidget* box) {
            shown = buttonTexts(box);
            detail = informativeText(box);
            topMost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            keepShot(box, QStringLiteral("detailed-box-%1").arg(c.flags, 6, 16, QLatin1Char('0')));
            clickButton(box, c.pressed);
        });
        const Variant args[] = {0, "No se pudo grabar el documento.", "Tabla <Ventas> bloqueada", "Atención",
                                c.flags};
        EXPECT_EQ(invokeByName(*object, "MessageDetailedBox", DISPATCH_METHOD, args).toInt32(), c.answer)
            << std::hex << c.flags;
        EXPECT_EQ(shown, c.buttons) << std::hex << c.flags;
        EXPECT_EQ(detail, QStringLiteral("Tabla <Ventas> bloqueada"));
        EXPECT_FALSE(topMost);
    }

    whenDialogShows("QMessageBox", [](QWidget* box) { clickButton(box, "Reintentar"); });
    const Variant plain[] = {0, "Sin conexión", "Error", 0x15};
    EXPECT_EQ(invokeByName(*object, "MessageBox", DISPATCH_METHOD, plain).toInt32(), IDRETRY);
}

// Help opens through the configured viewer; without one nothing is shown and the answer is 0, and
// a viewer that cannot start is reported in a box owned by the window.
TEST(HtmlHelpBinding, AnswersZeroWithoutViewerAndReportsAViewerThatCannotStart)
{
    const testfs::TempFolder root;
    const std::filesystem::path help = root / "Ventas.chm";
    std::ofstream(help) << "help";
    QWidget window;
    window.show();

    {
        const testfs::ScopedEnv noViewer("KOVEX_HELP_VIEWER", std::nullopt);
        EXPECT_FALSE(HtmlHelpAvailable());
        EXPECT_EQ(CallHtmlHelp(&window, help.string(), HH_HELP_CONTEXT, 10), 0);
    }

    const testfs::ScopedEnv brokenViewer("KOVEX_HELP_VIEWER", (root / "no-viewer").string());
    EXPECT_TRUE(HtmlHelpAvailable());
    EXPECT_EQ(CallHtmlHelp(&window, help.string(), 0x12, 0), 0);   // a command the launcher never gives
    EXPECT_EQ(CallHtmlHelp(&window, (root / "nada.chm").string(), HH_DISPLAY_TOC, 0), 0);

    const ScopedMessageBoxService service;
    QString text, title;
    QWidget* parent = nullptr;
    whenDialogShows("QMessageBox", [&](QWidget* box) {
        text = asBox(box)->text();
        title = box->windowTitle();
        parent = box->parentWidget();
        clickButton(box, "Aceptar");
    });
    EXPECT_NE(CallHtmlHelp(&window, help.string(), HH_HELP_CONTEXT, 10), 0);
    EXPECT_EQ(text, QStringLiteral("Tópico de la ayuda no encontrada"));
    EXPECT_EQ(title, QStringLiteral("Error"));
    EXPECT_EQ(parent, &window);
}

TEST(HtmlHelpBinding, ViewerOpensTheContextOrTheStart)
{
    const testfs::TempFolder root;
    const std::filesystem::path help = root / "Ventas.chm";
    std::ofstream(help) << "help";
    const std::filesystem::path viewer = root / "viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$2\" >> \"$0.tmp\"\nmv \"$0.tmp\" \"$0.out\"\n";
    std::filesystem::permissions(viewer, std::filesystem::perms(0755));
    const testfs::ScopedEnv withViewer("KOVEX_HELP_VIEWER", viewer.string());

    struct Case {
        std::uint32_t command;
        std::uintptr_t data;
        std::string context;
    };
    for (const Case& c : std::vector<Case>{{HH_HELP_CONTEXT, 835, "835\n"}, {HH_DISPLAY_TOC, 835, "0\n"}}) {
        const std::filesystem::path out = viewer.string() + ".out";
        std::filesystem::remove(out);
        EXPECT_EQ(CallHtmlHelp(nullptr, help.string(), c.command, c.data), 1);
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !std::filesystem::exists(out) && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(testfs::readBytes(out), c.context) << c.command;
    }
}

} // namespace
} // namespace kv::launcher::testing
