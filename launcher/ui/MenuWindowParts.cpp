// The main window's parts: actions, bars, title panel, docks and status bar.

#include "launcher/ui/TfrmMenuKovex.h"

#include "launcher/ui/MenuSearchBox.h"
#include "launcher/ui/MenuSearchPanel.h"
#include "launcher/ui/NewAction.h"
#include "uikit/GradientPanel.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::launcher {

namespace {

constexpr int StripHeight = 22;
constexpr int TitlePanelHeight = 44;
constexpr int CaptionGlyphSize = 10;

// A dock sizes its title bar by the bar's size hint, which a fixed height alone leaves at the
// caption's height: the content would then cover the strip's lower part.
class TitleStrip final : public uikit::TGradientPanel {
public:
    using TGradientPanel::TGradientPanel;
    QSize sizeHint() const override { return {TGradientPanel::sizeHint().width(), minimumHeight()}; }
};

// A title strip: the kit's gradient panel with its caption as a label on top (the bands would
// cover the panel's own caption).
uikit::TGradientPanel* NewStrip(QWidget* parent, const QString& objectName, int height, QLabel*& caption)
{
    auto* strip = new TitleStrip(parent);
    strip->setObjectName(objectName);
    strip->setBevelOuter(uikit::TBevelCut::bvNone);
    strip->setPercent(100);
    strip->setFixedHeight(height);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 0, 6, 0);
    caption = new QLabel(strip);
    caption->setObjectName(objectName + "Caption");
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    layout->addWidget(caption);
    layout->addStretch();
    return strip;
}

// A caption button at the strip's right end, shown only while the panels are unlocked; its glyph
// is drawn in the caption's colour (CaptionGlyph) once the colours are known.
QToolButton* NewCaptionButton(uikit::TGradientPanel* strip, const QString& objectName, const QString& hint)
{
    auto* button = new QToolButton(strip);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(CaptionGlyphSize, CaptionGlyphSize));
    button->setFixedSize(StripHeight - 4, StripHeight - 4);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    strip->layout()->addWidget(button);
    return button;
}

} // namespace

QIcon CaptionGlyph(CaptionButton button, const QColor& colour)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap glyph(QSize(CaptionGlyphSize, CaptionGlyphSize) * ratio);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(QPen(colour, 1.5));
    const int last = CaptionGlyphSize - 1;
    if (button == CaptionButton::Close) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawLine(QPointF(1, 1), QPointF(last, last));
        painter.drawLine(QPointF(1, last), QPointF(last, 1));
    } else {
        // Two windows, one behind the other: the panel leaves its place.
        painter.setPen(QPen(colour, 1));
        painter.drawRect(3, 0, last - 3, last - 3);
        painter.fillRect(0, 3, last - 2, last - 2, colour);
    }
    return QIcon(glyph);
}

void TfrmMenuKovex::CreateActions()
{
    actLockPanels = NewAction(this, "actLockPanels", QStringLiteral("Bloquear paneles y menues"));
    actLockPanels->setCheckable(true);
    actLockPanels->setChecked(true);
    connect(actLockPanels, &QAction::toggled, this, [this] { ApplyPanelLock(); });
    actVerPanelTitulo = NewAction(this, "actVerPanelTitulo", QStringLiteral("Ver panel título"));
    actVerPanelTitulo->setCheckable(true);
    connect(actVerPanelTitulo, &QAction::toggled, this, [this](bool on) { dpTitulo_->setVisible(on); });
    actMenu = NewAction(this, "actMenu", QStringLiteral("BRUMO (F6)"));
    actMenu->setShortcut(QKeySequence(Qt::Key_F6));
    actMenu->setCheckable(true);
    // Always on: a click or F6 opens the main menu and leaves the button pressed.
    connect(actMenu, &QAction::triggered, this, [this] { ShowMainMenu(); });
    actAbout = NewAction(this, "actAbout", QStringLiteral("Acerca de BRUMO"));
    actBrumoEnLaWeb = NewAction(this, "actBrumoEnLaWeb", QStringLiteral("BRUMO en la Web..."));
    actCambiarPassword = NewAction(this, "actCambiarPassword", QStringLiteral("Cambiar c&ontraseña..."));
    actCambiarPassword->setEnabled(false);
    connect(actCambiarPassword, &QAction::triggered, this, [this] { ChangePassword(); });
    actSelectEmpresa = NewAction(this, "actSelectEmpresa", QStringLiteral("Lista de Empresas..."));
    actMarvik = NewAction(this, "actMarvik", QStringLiteral("Tablero"));
    actMarvik->setShortcut(QKeySequence(Qt::Key_F8));
    actMarvik->setEnabled(false);
    actMarvik->setVisible(false);
    actBuscar = NewAction(this, "actBuscar", QStringLiteral("&Buscar"));
    actBuscar->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(actBuscar);   // in no menu: the window itself answers F3
    connect(actBuscar, &QAction::triggered, this, [this] {
        cbBuscar->setFocus(Qt::ShortcutFocusReason);
        cbBuscar->lineEdit()->selectAll();
    });
}

void TfrmMenuKovex::CreateBars()
{
    auto* file = menuBar()->addMenu(QStringLiteral("&Archivo"));
    file->setObjectName("menuArchivo");
    file->addAction(actCambiarPassword);
    menuCambiarEmpresa_ = file->addMenu(QStringLiteral("&Cambiar Empresa"));
    menuCambiarEmpresa_->setObjectName("menuCambiarEmpresa");
    menuIr_ = menuBar()->addMenu(QStringLiteral("&Ir"));
    menuIr_->setObjectName("menuIr");
    auto* view = menuBar()->addMenu(QStringLiteral("&Ver"));
    view->setObjectName("menuVer");
    view->addAction(actLockPanels);
    view->addAction(actVerPanelTitulo);
    view->addAction(actMarvik);
    auto* help = menuBar()->addMenu(QStringLiteral("Ay&uda"));
    help->setObjectName("menuAyuda");
    menuModulosAyuda_ = help->addMenu(QStringLiteral("Módulos"));
    menuModulosAyuda_->setObjectName("menuModulosAyuda");
    help->addAction(actBrumoEnLaWeb);
    help->addAction(actAbout);

    barMenu_ = addToolBar(QStringLiteral("Menú principal"));
    barMenu_->setObjectName("barMenu");
    barMenu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barMenu_->addAction(actMenu);
    barSistema_ = addToolBar(QStringLiteral("Sistema"));
    barSistema_->setObjectName("barSistema");
    barSistema_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    barSistema_->addAction(actLockPanels);
    barSistema_->addAction(actVerPanelTitulo);
    barSistema_->addSeparator();
    auto* label = new QLabel(QStringLiteral("Buscar (F3):"), barSistema_);
    label->setObjectName("lblBuscar");
    label->setContentsMargins(6, 0, 4, 0);
    barSistema_->addWidget(label);
    cbBuscar = new MenuSearchBox(TimerBuscar, barSistema_);
    label->setBuddy(cbBuscar);
    barSistema_->addWidget(cbBuscar);
}

// The menu bar's menus, as they are now ("&Ir" and the company menu change with the company), dropped
// down under the main menu button, or at the window's top left corner when the bar is hidden.
void TfrmMenuKovex::ShowMainMenu()
{
    actMenu->setChecked(true);
    if (!mainMenu_) {
        mainMenu_ = new QMenu(this);
        mainMenu_->setObjectName("mnuPrincipal");
    }
    mainMenu_->clear();
    for (QAction* action : menuBar()->actions())
        if (action->menu() && action->isVisible()) mainMenu_->addAction(action);
    QWidget* button = barMenu_->widgetForAction(actMenu);
    const QPoint at = button && button->isVisible() ? button->mapToGlobal(QPoint(0, button->height()))
                                                    : mapToGlobal(QPoint(0, 0));
    mainMenu_->popup(at);
}

void TfrmMenuKovex::CreateTitlePanel()
{
    dpTitulo_ = new QDockWidget(this);
    dpTitulo_->setObjectName("dpTitulo");
    dpTitulo_->setTitleBarWidget(new QWidget(dpTitulo_));
    // A bare widget's size hint is -1 high, which the dock adds: the title panel would lose a row.
    (new QHBoxLayout(dpTitulo_->titleBarWidget()))->setContentsMargins(0, 0, 0, 0);
    dpTitulo_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // "Ver panel título" shows and hides it; its own untitled toggle would be a blank row in the
    // panels' context menu.
    dpTitulo_->toggleViewAction()->setVisible(false);
    pnlTitulo_ = NewStrip(dpTitulo_, "pnlTitulo", TitlePanelHeight, lblTitulo_);
    lblTitulo_->setObjectName("lblTitulo");
    QFont font = lblTitulo_->font();
    if (font.pointSize() > 0) font.setPointSize(font.pointSize() + 4);
    else font.setPixelSize(font.pixelSize() + 6);
    lblTitulo_->setFont(font);
    lblTitulo_->hide();
    // The title label starts 10 pixels in; the logo sits at the right end.
    pnlTitulo_->layout()->setContentsMargins(10, 2, 6, 2);
    const std::pair<EditionLogo, const char*> logos[] = {
        {EditionLogo::Cavel, "imgCavel"}, {EditionLogo::Talvo, "imgTalvo"}, {EditionLogo::Brumo, "imgBrumo"}};
    for (const auto& [logo, name] : logos) {
        auto* image = new QLabel(pnlTitulo_);
        image->setObjectName(name);
        image->hide();
        pnlTitulo_->layout()->addWidget(image);
        logos_[logo] = image;
    }
    dpTitulo_->setWidget(pnlTitulo_);
    addDockWidget(Qt::TopDockWidgetArea, dpTitulo_);
}

TfrmMenuKovex::Panel& TfrmMenuKovex::AddPanel(const QString& objectName, const QString& caption,
                                               Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(caption, this);
    dock->setObjectName(objectName);
    // The gradient strip is the dock's title bar: it names the panel, and a drag on it moves the
    // panel while the panels are unlocked (its labels leave the mouse to the dock).
    QLabel* label = nullptr;
    auto* strip = NewStrip(dock, objectName + "Titulo", StripHeight, label);
    label->setText(caption);
    QList<QToolButton*> buttons = {
        NewCaptionButton(strip, objectName + "Flotar", QStringLiteral("Desacoplar")),
        NewCaptionButton(strip, objectName + "Cerrar", QStringLiteral("Cerrar"))};
    connect(buttons[0], &QToolButton::clicked, dock, [dock] { dock->setFloating(!dock->isFloating()); });
    connect(buttons[1], &QToolButton::clicked, dock, &QDockWidget::close);
    dock->setTitleBarWidget(strip);
    // The panel's own content goes here (the modules, menus, favourites, browser, indicators).
    auto* body = new QWidget(dock);
    body->setObjectName(objectName + "Body");
    body->setLayout(new QVBoxLayout);
    body->layout()->setContentsMargins(0, 0, 0, 0);
    dock->setWidget(body);
    addDockWidget(area, dock);
    return panels_[objectName] = Panel{dock, strip, label, body, buttons};
}

void TfrmMenuKovex::CreateDocks()
{
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    setDockNestingEnabled(true);
    // An empty centre that takes no width: the middle row's height follows the window's, so a window
    // that grows or shrinks (maximised, restored) keeps the bottom panel's height, and each panel's
    // separator can move both ways. Without a centre the bottom panel took all the growth.
    auto* centre = new QWidget(this);
    centre->setObjectName("centro");
    centre->setMaximumWidth(0);
    setCentralWidget(centre);
    CreateTitlePanel();
    AddPanel("dpModulos", QStringLiteral("Módulos"), Qt::LeftDockWidgetArea);
    AddPanel("dpProcesos", QStringLiteral("Procesos"), Qt::LeftDockWidgetArea);
    AddPanel("dpFavoritos", QStringLiteral("Favoritos"), Qt::RightDockWidgetArea);
    AddPanel("dpMisIndicadores", QStringLiteral("Mis Indicadores"), Qt::RightDockWidgetArea);
    AddPanel("dpNavegador", QStringLiteral("Navegador"), Qt::BottomDockWidgetArea);
    Panel& search = AddPanel("dpBuscar", QStringLiteral("Buscar..."), Qt::RightDockWidgetArea);
    search.dock->hide();
    searchPanel_ = new MenuSearchPanel(search.body);
    search.body->layout()->addWidget(searchPanel_);
}

void TfrmMenuKovex::CreateStatusBar()
{
    for (int index = 0; index < 4; ++index) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("stbPanel%1").arg(index));
        panel->setMinimumWidth(index == 2 ? 0 : 120);
        statusBar()->addWidget(panel, index == 2 ? 1 : 0);
        statusPanels_.push_back(panel);
    }
}

} // namespace kv::launcher
