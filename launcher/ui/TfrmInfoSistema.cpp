/*
 * Builds the system-information dialog's three tabs in the constructor, after putting a default in
 * each empty source, and reads the workstation and server facts once, on the first show, through a
 * zero-delay timer. FormShow fills the labels, the drive list and the usage-ping checkbox. The
 * hot-fix tab is filled lazily by PageChanged through sources_.execute. Exceptions from either
 * path go to sources_.showError. On close, done writes the checkbox back to the user's settings
 * file and always answers Accepted. ShowInfoSistema sets the installation and adapter on a dialog
 * it owns and runs it modally.
 */
#include "launcher/ui/TfrmInfoSistema.h"

#include "launcher/core/LogOnExecute.h"
#include "launcher/core/UsagePing.h"
#include "launcher/ui/MenuSettings.h"
#include "launcher/ui/TWindowLocker.h"
#include "platform/app/TKvSystemInfo.h"
#include "platform/log/TLogFile.h"
#include "platform/logon/LateCalls.h"
#include "platform/result/PlatformExceptions.h"
#include "platform/sysinfo/TKvSysInfoGateWay.h"
#include "runtime/ini/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::launcher {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Values are selectable so they can be copied. The minimum width of 10 lets a long value shrink
// inside the fixed-size dialog instead of widening its form.
QLabel* ValueLabel(const char* objectName)
{
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(10);
    return label;
}

// A folder in a dialog of fixed width: a path too long for it loses its middle on the screen (the
// label's text stays whole, for copying and for its tip).
class PathLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // Only the width is lowered. The height stays the label's own, so a long path never forces the
    // form wider.
    QSize minimumSizeHint() const override { return {10, QLabel::minimumSizeHint().height()}; }

protected:
    // Draws the elided text itself rather than through QLabel, so text() keeps the whole path. A
    // path wider than contentsRect loses characters from its middle until it fits.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
    }
};

QLabel* PathValueLabel(const char* objectName)
{
    auto* label = new PathLabel;
    label->setObjectName(objectName);
    // This is the alignment paintEvent hands to drawText.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QGroupBox* Group(const QString& title, QLayout* layout)
{
    auto* group = new QGroupBox(title);
    group->setLayout(layout);
    return group;
}

QFormLayout* Form()
{
    auto* form = new QFormLayout;
    form->setContentsMargins(8, 4, 8, 4);
    form->setVerticalSpacing(3);
    return form;
}

// The default folders source. Both strings come back empty when the installation has no client
// record or when the lookup throws. The exception is logged, and the folder rows stay empty
// instead of aborting FormShow.
std::pair<std::string, std::string> ClientFolders(const std::string& installationId)
{
    try {
        if (const auto client = sysinfo::TKvSysInfoGateWay::SysClient(installationId))
            return {client->SystemDir(), client->ConfigDir()};
    } catch (const std::exception& e) {
        LogFile().WriteException(ltFail, "TfrmInfoSistema.FormShow", e);
    }
    return {};
}

// The default error handler. It rethrows to read the message. Anything that is not a
// std::exception keeps "Error desconocido". The box is parented to whatever window is active.
void ShowErrorBox(std::exception_ptr error)
{
    QString message = QStringLiteral("Error desconocido");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Error"), message);
}

// The text of the dialog's facts that can fail: an error leaves it empty.
template <class Read>
std::string Safely(Read read)
{
    // Only std::exception is swallowed; any other throw reaches the caller.
    try {
        return read();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

TfrmInfoSistema::TfrmInfoSistema(QWidget* owner, InfoSistemaSources sources)
    : QDialog(owner), sources_(std::move(sources))
{
    setObjectName("frmInfoSistema");
    setWindowTitle(QStringLiteral("Información del sistema"));
    if (!sources_.volumes) sources_.volumes = MountedVolumes;
    if (!sources_.folders) sources_.folders = ClientFolders;
    // The default execute reads adapter_ when it runs, not when it is built, so SetAdapter after
    // construction is honoured. Without an adapter it throws, and PageChanged hands that to
    // showError.
    if (!sources_.execute)
        sources_.execute = [this](const std::string& process, const std::string& params, Variant& ownerData) {
            if (!adapter_) throw Exception("No hay una sesión iniciada con el servidor de logueo");
            return ExecuteOnLogOnServer(adapter_->GetLogOnSession(), process, params, ownerData);
        };
    if (!sources_.showError) sources_.showError = ShowErrorBox;

    // The tab order matters: PageChanged treats index 2 as the hot-fix page.
    pcPaginas = new QTabWidget;
    pcPaginas->setObjectName("pcPaginas");
    pcPaginas->addTab(CreateSistemaPage(), QStringLiteral("Sistema"));
    pcPaginas->addTab(CreateEquipoPage(), QStringLiteral("Equipo"));
    pcPaginas->addTab(CreateHotFixPage(), QStringLiteral("HotFix instalados"));
    pcPaginas->setCurrentIndex(0);
    // Connected after the first tab is current, so building the dialog never triggers a hot-fix
    // load.
    connect(pcPaginas, &QTabWidget::currentChanged, this, &TfrmInfoSistema::PageChanged);

    cxCheckBox1 = new QCheckBox(QStringLiteral("Enviar información a Kovex"));
    cxCheckBox1->setObjectName("cxCheckBox1");
    auto* close = new QPushButton(QStringLiteral("Cerrar"));
    close->setObjectName("btnCerrar");
    close->setDefault(true);
    // Clicking goes through the done override, which saves the checkbox.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cxCheckBox1);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(pcPaginas, 1);
    layout->addLayout(bottom);
    // The fixed size is why path and value labels are allowed to shrink and elide.
    setFixedSize(452, 397);
}

QWidget* TfrmInfoSistema::CreateSistemaPage()
{
    laVersion = ValueLabel("laVersion");
    laCarpetaInst = PathValueLabel("laCarpetaInst");
    laCarpetaConfig = PathValueLabel("laCarpetaConfig");
    auto* information = Form();
    information->addRow(QStringLiteral("Versión:"), laVersion);
    auto* place = Form();
    place->addRow(QStringLiteral("Carpeta de instalación:"), laCarpetaInst);
    place->addRow(QStringLiteral("Carpeta de configuración:"), laCarpetaConfig);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Group(QStringLiteral("Información"), information));
    layout->addWidget(Group(QStringLiteral("Ubicación"), place));
    layout->addStretch();
    return page;
}

QWidget* TfrmInfoSistema::CreateEquipoPage()
{
    laSistemaOperativo = ValueLabel("laSistemaOperativo");
    laLenguajeSO = ValueLabel("laLenguajeSO");
    laCPU = ValueLabel("laCPU");
    laMemoriaFisica = ValueLabel("laMemoriaFisica");
    laMemoriaDisponible = ValueLabel("laMemoriaDisponible");
    auto* system = Form();
    system->addRow(laSistemaOperativo);
    system->addRow(QStringLiteral("Lenguaje:"), laLenguajeSO);
    auto* processor = Form();
    processor->addRow(laCPU);
    auto* memory = Form();
    memory->addRow(QStringLiteral("Física:"), laMemoriaFisica);
    memory->addRow(QStringLiteral("Disponible:"), laMemoriaDisponible);

    lvDrives = new QTreeWidget;
    lvDrives->setObjectName("lvDrives");
    lvDrives->setRootIsDecorated(false);
    lvDrives->setColumnCount(3);
    lvDrives->setHeaderLabels({QStringLiteral("Unidad"), QStringLiteral("Capacidad (Gb)"),
                               QStringLiteral("Espacio disponible (Gb)")});
    // The drive name takes the spare width while both size columns fit their contents. The last
    // section's stretch is turned off so column 2 does not also grow.
    lvDrives->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvDrives->header()->setStretchLastSection(false);
    lvDrives->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lvDrives->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    auto* storage = new QVBoxLayout;
    storage->setContentsMargins(6, 4, 6, 6);
    storage->addWidget(lvDrives);

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    layout->addWidget(Group(QStringLiteral("Sistema operativo"), system));
    auto* row = new QHBoxLayout;
    row->addWidget(Group(QStringLiteral("Procesador"), processor), 3);
    row->addWidget(Group(QStringLiteral("Memoria"), memory), 2);
    layout->addLayout(row);
    layout->addWidget(Group(QStringLiteral("Almacenamiento"), storage), 1);
    return page;
}

QWidget* TfrmInfoSistema::CreateHotFixPage()
{
    MemoHotFix = new QPlainTextEdit;
    MemoHotFix->setObjectName("MemoHotFix");
    MemoHotFix->setReadOnly(true);
    QFont courier(QStringLiteral("Courier New"));
    // The TypeWriter hint picks a monospace fallback when the named font is missing.
    courier.setStyleHint(QFont::TypeWriter);
    MemoHotFix->setFont(courier);
    auto* inner = new QVBoxLayout;
    inner->addWidget(MemoHotFix);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Group(QStringLiteral("HotFix instalados:"), inner));
    return page;
}

void TfrmInfoSistema::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The setup runs once per dialog. shown_ also tells done whether the checkbox was ever filled
    // from the settings.
    if (shown_) return;
    shown_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Filled once the dialog's own loop runs: a close clicked while the facts are read must end it.
    QTimer::singleShot(0, this, [this] {
        // An exception leaves the remaining facts unfilled and is passed to showError.
        try {
            FormShow();
        } catch (...) {
            sources_.showError(std::current_exception());
        }
    });
}

QString LanguageText(const QLocale& locale)
{
    // Both the C locale and an empty native name lead to the fallback text.
    const QString name = locale.language() == QLocale::C ? QString() : locale.nativeLanguageName();
    return name.isEmpty() ? QStringLiteral("C/POSIX (sin idioma regional)") : name;
}

void TfrmInfoSistema::FormShow()
{
    WindowLock lock(this);
    // Without an adapter the version stays empty. A failed read also leaves it empty, through
    // Safely.
    laVersion->setText(adapter_ ? Text(Safely([&] { return adapter_->GetPlatformVersion(); })) : QString());
    const auto [systemDir, configDir] = sources_.folders(installationId_);
    // Each folder goes to both the text and the tooltip, so a middle-elided path can still be read
    // whole.
    for (const auto& [label, folder] : {std::pair{laCarpetaInst, systemDir}, std::pair{laCarpetaConfig, configDir}}) {
        label->setText(Text(folder));
        label->setToolTip(Text(folder));
    }
    const TWindowsVersion os = TKvSystemInfo::GetWindowsVersion();
    laSistemaOperativo->setText(Text(os.ProductName + " - " + os.ServicePack + "   Versión: " + os.Version));
    laLenguajeSO->setText(LanguageText(QLocale::system()));
    laCPU->setText(Text(TKvSystemInfo::GetProcessorInfo().Name));
    const TMemoryMB memory = TKvSystemInfo::GetMemoryMB();
    laMemoriaFisica->setText(QString::number(memory.Total) + QStringLiteral(" Mb"));
    laMemoriaDisponible->setText(QString::number(memory.Available) + QStringLiteral(" Mb"));
    FillDrives();
    const std::string settings = SettingsFilePath();
    // The box starts checked when there is no settings path (no adapter, or the lookup failed) or
    // when the ping settings say it is enabled.
    cxCheckBox1->setChecked(settings.empty() || ReadPingSettings(settings).enabled);
}

void TfrmInfoSistema::FillDrives()
{
    // Clearing first means a second fill replaces the rows rather than adding to them.
    lvDrives->clear();
    for (const DriveRow& row : DriveRowsOf(sources_.volumes())) {
        auto* item = new QTreeWidgetItem(lvDrives, {Text(row.root), QString::number(row.capacityGb),
                                                    QString::number(row.availableGb)});
        // Both size columns are right-aligned so the figures line up.
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrmInfoSistema::PageChanged(int index)
{
    // A load that throws never reaches the flag at the end of LoadHotFixes, so a later visit to
    // tab 2 tries again.
    if (index != 2 || hotFixesLoaded_) return;
    try {
        LoadHotFixes();
    } catch (...) {
        sources_.showError(std::current_exception());
    }
}

void TfrmInfoSistema::LoadHotFixes()
{
    Variant ownerData;
    // No parameters are sent. The hot-fix text comes back through ownerData, and the returned
    // result goes to CheckVResult before that text is read.
    CheckVResult(sources_.execute(HotFixProcess, "", ownerData));
    QString text = Text(logon::TextOf(ownerData));
    // Windows line ends become single "\n" breaks before the text is shown.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MemoHotFix->setPlainText(text);
    // The flag is set last, so a throw anywhere above leaves it false.
    hotFixesLoaded_ = true;
}

std::string TfrmInfoSistema::SettingsFilePath() const
{
    // An empty path stands for "no file": there is no adapter, the lookup threw (through Safely),
    // or no path was produced.
    if (!adapter_) return {};
    const auto file = Safely([&] {
        const auto path = ClientSettingsFile(ClientSettingsFolder(*adapter_), FileUserName(adapter_->GetUser()->UserName()));
        return path ? path->string() : std::string();
    });
    return file;
}

void TfrmInfoSistema::done(int result)
{
    // Closing in any way keeps the user's choice; a file that cannot be written is only logged.
    if (shown_) {
        // The path is looked up again at close. A dialog that was never shown writes nothing,
        // because its checkbox was never read from the file.
        if (const std::string settings = SettingsFilePath(); !settings.empty()) {
            try {
                // Only the checkbox's boolean is written, under the ping section and key.
                IniFile(settings).writeBool(PingSection, PingEnabledKey, cxCheckBox1->isChecked());
            } catch (const std::exception& e) {
                LogFile().WriteException(ltFail, "TfrmInfoSistema.FormClose", e);
            }
        }
    }
    // "Cerrar" is the default and the cancel button: every way out answers OK.
    (void)result;
    QDialog::done(QDialog::Accepted);
}

void ShowInfoSistema(QWidget* owner, const std::string& installationId, IMenuPlatformAdapter& adapter,
                     std::function<void(std::exception_ptr)> showError)
{
    // Only the error handler is supplied. Volumes, folders and execute take the defaults the
    // constructor puts in.
    InfoSistemaSources sources;
    sources.showError = std::move(showError);
    TfrmInfoSistema dialog(owner, std::move(sources));
    // Both setters run before exec because FormShow, started from the first show, reads the
    // installation id and the adapter.
    dialog.SetInstallationId(installationId);
    dialog.SetAdapter(&adapter);
    dialog.exec();
}

} // namespace kv::launcher
