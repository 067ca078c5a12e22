// The main window's parts: actions, bars, title panel, docks and status bar.

#include "launcher/ui/TfrmMenuKovex.h"

#include "uikit/GradientPanel.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv::launcher {

namespace {

constexpr int StripHeight = 22;
constexpr int TitlePanelHeight = 44;

QAction* NewAction(QObject* owner, const char* objectName, const QString& caption)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(objectName);
    return action;
}

// A title strip: the kit's gradient panel with its caption as a label on top (the bands would
// cover the panel's own caption).
uikit::TGradientPanel* NewStrip(QWidget* parent, const QString& objectName, int height, QLabel*& caption)
{
    auto* strip = new uikit::TGradientPanel(parent);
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

} // namespace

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
    actAbout = NewAction(this, "actAbout", QStringLiteral("Acerca de BRUMO"));
    actBrumoEnLaWeb = NewAction(this, "actBrumoEnLaWeb", QStringLiteral("BRUMO en la Web..."));
    actCambiarPassword = NewAction(this, "actCambiarPassword", QStringLiteral("Cambiar c&ontraseña..."));
    actCambiarPassword->setEnabled(false);
    actMarvik = NewAction(this, "actMarvik", QStringLiteral("Tablero"));
    actMarvik->setShortcut(QKeySequence(Qt::Key_F8));
    actMarvik->setEnabled(false);
    actMarvik->setVisible(false);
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
}

void TfrmMenuKovex::CreateTitlePanel()
{
    dpTitulo_ = new QDockWidget(this);
    dpTitulo_->setObjectName("dpTitulo");
    dpTitulo_->setTitleBarWidget(new QWidget(dpTitulo_));
    dpTitulo_->setFeatures(QDockWidget::NoDockWidgetFeatures);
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
    auto* content = new QWidget(dock);
    content->setObjectName(objectName + "Content");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* label = nullptr;
    auto* strip = NewStrip(content, objectName + "Titulo", StripHeight, label);
    label->setText(caption);
    layout->addWidget(strip);
    // The panel's own content goes here (the modules, menus, favourites, browser, indicators).
    auto* body = new QWidget(content);
    body->setObjectName(objectName + "Body");
    body->setLayout(new QVBoxLayout);
    body->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);
    dock->setWidget(content);
    addDockWidget(area, dock);
    return panels_[objectName] = Panel{dock, strip, label, body};
}

void TfrmMenuKovex::CreateDocks()
{
    setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    setDockNestingEnabled(true);
    CreateTitlePanel();
    AddPanel("dpModulos", QStringLiteral("Módulos"), Qt::LeftDockWidgetArea);
    AddPanel("dpProcesos", QStringLiteral("Procesos"), Qt::LeftDockWidgetArea);
    AddPanel("dpFavoritos", QStringLiteral("Favoritos"), Qt::RightDockWidgetArea);
    AddPanel("dpMisIndicadores", QStringLiteral("Mis Indicadores"), Qt::RightDockWidgetArea);
    AddPanel("dpNavegador", QStringLiteral("Navegador"), Qt::BottomDockWidgetArea);
    AddPanel("dpBuscar", QStringLiteral("Buscar..."), Qt::RightDockWidgetArea).dock->hide();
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
