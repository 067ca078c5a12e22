#include "outside/module/StandInWindow.h"

#include "runtime/os/Os.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace kv::module {

namespace {

QLabel* TextLabel(const std::string& text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);   // arguments are never markup
    // Selectable, so that a value can be copied out.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* Heading(const std::string& text, int extraPoints, QWidget* parent)
{
    QLabel* label = TextLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // pointSizeF is -1 for a font sized in pixels; only a point size is enlarged.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() + extraPoints);
    label->setFont(font);
    return label;
}

// Each argument in double quotes, so that a blank argument shows; a masked one as the mask says.
QGroupBox* ArgumentsBox(const std::vector<std::string>& arguments, QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("Argumentos recibidos: %1").arg(arguments.size()), parent);
    box->setObjectName(QStringLiteral("arguments"));
    auto* form = new QFormLayout(box);
    // An empty list shows one note row instead of an empty box.
    if (arguments.empty()) form->addRow(TextLabel("Ninguno.", box));
    for (std::size_t i = 0; i < arguments.size(); ++i)
        form->addRow(TextLabel(std::to_string(i + 1) + ":", box), TextLabel("\"" + arguments[i] + "\"", box));
    return box;
}

QGroupBox* FindingsBox(const std::vector<std::pair<std::string, std::string>>& findings, QWidget* parent)
{
    auto* box = new QGroupBox(QStringLiteral("Lo que encontró"), parent);
    box->setObjectName(QStringLiteral("findings"));
    auto* form = new QFormLayout(box);
    for (const auto& [caption, value] : findings)
        form->addRow(TextLabel(caption + ":", box), TextLabel(value, box));
    return box;
}

bool IsNonEmpty(const char* name)
{
    const auto value = os::environmentVariable(name);
    return value && !value->empty();
}

bool HeadlessPlatform(const QString& name)
{
    // Matched by prefix, so a platform name followed by options still counts.
    return name.startsWith(QLatin1String("offscreen")) || name.startsWith(QLatin1String("minimal"));
}

} // namespace

StandInWindow::StandInWindow(const StandInFacts& facts, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StandInWindow"));
    setWindowTitle(QString::fromStdString(facts.programFile + " - " + facts.standsFor));
    // No minimise or maximise buttons: only the title and a close button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    QLabel* program = Heading(facts.programFile, 4, this);
    program->setObjectName(QStringLiteral("programFile"));
    QLabel* standsFor = Heading(facts.standsFor, 1, this);
    standsFor->setObjectName(QStringLiteral("standsFor"));
    layout->addWidget(program);
    layout->addWidget(standsFor);
    layout->addWidget(TextLabel("Este programa de prueba ocupa su lugar y muestra lo que recibió.", this));
    layout->addSpacing(6);
    layout->addWidget(ArgumentsBox(facts.arguments, this));
    if (!facts.findings.empty()) layout->addWidget(FindingsBox(facts.findings, this));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Kept so that showEvent can give it the focus.
    closeButton = buttons->button(QDialogButtonBox::Close);
    closeButton->setText(QStringLiteral("Cerrar"));
    closeButton->setDefault(true);
    // rejected closes the dialog, as Escape and the window's close button do.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);   // grows with long texts, never cuts them
}

void StandInWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The base showEvent runs first; then the window comes forward and focus goes to the close
    // button, the default one, so Enter closes it.
    raise();
    activateWindow();
    closeButton->setFocus();
}

bool DisplayPresent()
{
    // Either variable, when non-empty, counts as a display.
    if (!IsNonEmpty("DISPLAY") && !IsNonEmpty("WAYLAND_DISPLAY")) return false;
    const auto platform = os::environmentVariable("QT_QPA_PLATFORM");
    // An unset QT_QPA_PLATFORM counts as drawing on screen.
    return !platform || !HeadlessPlatform(QString::fromStdString(*platform));
}

bool ShowStandInWindow(const StandInFacts& facts, const char* programName)
{
    if (!DisplayPresent()) return false;
    // A display named but not reachable (a stale DISPLAY) falls back to drawing off screen, which
    // means no window, instead of ending the program.
    if (!IsNonEmpty("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", IsNonEmpty("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
    // The toolkit sees only the program's name: an argument is never read as one of its options.
    int argc = 1;
    std::string name = programName ? programName : "kvmodule";
    // argc and name outlive the QApplication below, which keeps using them.
    char* argv[] = {name.data(), nullptr};
    QApplication application(argc, argv);
    // With DISPLAY set but no server behind it, xcb fails, offscreen is taken, and this returns
    // false before any window is made.
    if (HeadlessPlatform(QGuiApplication::platformName())) return false;
    StandInWindow window(facts);
    // exec blocks until the user closes the dialog; its result is not used.
    window.exec();
    return true;
}

} // namespace kv::module
