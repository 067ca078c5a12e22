#include "launcher/ui/TfrmCompanySelect.h"
#include "launcher/ui/CompanyRows.h"
#include "launcher/ui/DialogButtons.h"

#include "runtime/text/Text.h"
#include "runtime/variant/Variant.h"
#include "uikit/ImageList.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <vector>

namespace kv::launcher {

namespace {

bool sameCompany(const Variant& number, const Variant& current)
{
    try {
        return VarSameValue(number, current);
    } catch (const std::exception&) {
        return false;   // values that cannot be compared are different companies
    }
}

QIcon companyIcon(const uikit::TImageList* images, bool ghosted)
{
    if (!images || TfrmCompanySelect::CompanyImageIndex >= images->Count())
        return {};
    QPixmap picture(images->Width(), images->Height());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    images->Draw(painter, 0, 0, TfrmCompanySelect::CompanyImageIndex, !ghosted);
    painter.end();
    return QIcon(picture);
}

constexpr int DesignedWidth = 228;

// The buttons a window manager may put beside a caption: minimise, maximise and close.
constexpr int TitleBarButtons = 3;

// The frame the window manager put around `widget`'s window; empty before it is framed, or without
// a window manager.
QMargins FrameOf(const QWidget* widget)
{
    const QWindow* window = widget ? widget->windowHandle() : nullptr;
    return window ? window->frameMargins() : QMargins();
}

// What the window manager's title bar takes besides the caption, measured on the frame around the
// dialog, or around its owner while the dialog is not framed yet: its buttons, each as wide as the
// bar is high, as much again on the other side of a centred caption (the window's icon and the
// balance), one more for the caption's padding and for a title font larger than ours, and the side
// borders. Without a frame to measure, the fixed room.
int TitleBarRoom(const QWidget& dialog)
{
    QMargins frame = FrameOf(&dialog);
    if (frame.top() <= 0 && dialog.parentWidget()) frame = FrameOf(dialog.parentWidget()->window());
    const int measured =
        frame.top() > 0 ? (2 * TitleBarButtons + 1) * frame.top() + frame.left() + frame.right() : 0;
    return std::max(measured, TfrmCompanySelect::CaptionButtonsRoom);
}

// The width the title bar needs for the whole caption beside its buttons: the designed width cut
// "Seleccione la empresa" short. The toolkit's title bar adds the program's name.
int CaptionRoom(const QWidget& dialog)
{
    QFont title = dialog.font();
    title.setBold(true);
    QString shown = dialog.windowTitle();
    if (const QString program = QGuiApplication::applicationDisplayName(); !program.isEmpty() && !shown.contains(program))
        shown += QStringLiteral(" — ") + program;
    return QFontMetrics(title).horizontalAdvance(shown) + TitleBarRoom(dialog);
}

} // namespace

TfrmCompanySelect::TfrmCompanySelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompanySelect"));
    setWindowTitle(QStringLiteral("Seleccione la empresa"));
    // The system menu only: no help or minimise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    lvSelect = new QTreeWidget(this);
    lvSelect->setObjectName(QStringLiteral("lvSelect"));
    lvSelect->setColumnCount(1);
    lvSelect->setHeaderLabels({QStringLiteral("Nombre")});
    lvSelect->setRootIsDecorated(false);
    lvSelect->setItemsExpandable(false);
    lvSelect->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSelect->setSortingEnabled(false);
    lvSelect->header()->setSectionsClickable(false);
    lvSelect->header()->setStretchLastSection(true);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    QHBoxLayout* buttons = OkCancelRow(this, btnOk, btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvSelect, 1);
    layout->addWidget(separator);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvSelect, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!lvSelect->selectedItems().isEmpty())
            accept();
    });

    setMinimumSize(175, 103);
    resize(DesignedWidth, 296);
    fitCaption();
    centre();
}

void TfrmCompanySelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window manager frames the window before it first shows it: measure that frame then, once
    // (a width the user gives the dialog later is the user's).
    if (QWindow* window = windowHandle(); window && !framedWatch_) {
        window->installEventFilter(this);
        framedWatch_ = true;
    }
}

bool TfrmCompanySelect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        fitCaption();
    }
    return QDialog::eventFilter(watched, event);
}

// Wide enough for the whole caption in the title bar, and never wider than the screen.
void TfrmCompanySelect::fitCaption()
{
    int wanted = std::max(width(), CaptionRoom(*this));
    if (const QScreen* screen = this->screen()) {
        const QMargins frame = FrameOf(this);
        wanted = std::min(wanted, screen->availableGeometry().width() - frame.left() - frame.right());
    }
    if (wanted != width()) {
        resize(wanted, height());
        centre();
    }
}

void TfrmCompanySelect::centre()
{
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

// Wide enough for the widest company name with its picture, and never wider than half the screen.
void TfrmCompanySelect::fitNames()
{
    int widest = 0;
    for (int i = 0; i < lvSelect->topLevelItemCount(); ++i)
        widest = std::max(widest, lvSelect->fontMetrics().horizontalAdvance(lvSelect->topLevelItem(i)->text(0)));
    const QMargins margins = layout()->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * lvSelect->frameWidth();
    int wanted = widest + lvSelect->iconSize().width() + 16 + frame + lvSelect->verticalScrollBar()->sizeHint().width();
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() / 2);
    if (wanted > width()) {
        resize(wanted, height());
        centre();
    }
}

void TfrmCompanySelect::fill(const Variant& rows, const uikit::TImageList* images, const Variant& currentCompanyId)
{
    lvSelect->clear();
    std::vector<CompanyRow> companies = CompanyRows(rows);
    std::ranges::stable_sort(companies, [](const CompanyRow& a, const CompanyRow& b) {
        return text::compareIgnoreCase(a.name, b.name) < 0;
    });
    const QIcon icon = companyIcon(images, false);
    for (const CompanyRow& company : companies) {
        auto* item = new QTreeWidgetItem(lvSelect, {QString::fromStdString(company.name)});
        item->setData(0, Qt::UserRole, QString::fromStdString(VarToStr(company.number)));
        const bool current = sameCompany(company.number, currentCompanyId);
        item->setData(0, CutRole, current);
        item->setIcon(0, current ? companyIcon(images, true) : icon);
        if (current) {
            item->setSelected(true);
            lvSelect->setCurrentItem(item);
        }
    }
    fitNames();
}

bool TfrmCompanySelect::SelectCompany(const Variant& rows, const uikit::TImageList* images,
                                      const Variant& currentCompanyId, std::int32_t& number)
{
    fill(rows, images, currentCompanyId);
    if (exec() != QDialog::Accepted)
        return false;
    const QList<QTreeWidgetItem*> selected = lvSelect->selectedItems();
    if (selected.isEmpty())
        return false;
    bool isNumber = false;
    const int chosen = selected.front()->data(0, Qt::UserRole).toString().trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;
    number = chosen;
    return true;
}

} // namespace kv::launcher
