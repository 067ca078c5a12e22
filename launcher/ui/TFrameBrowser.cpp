#include "launcher/ui/TFrameBrowser.h"

#include "launcher/ui/TFrameBrowserSettings.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::launcher {

namespace {
// Off unless the logging rules turn it on ("kv.launcher.browser.debug=true").
Q_LOGGING_CATEGORY(lcBrowser, "kv.launcher.browser", QtInfoMsg)

void Trace(const char* text)
{
    qCDebug(lcBrowser).noquote() << text;
}
} // namespace

const char* BrowserTraceCategory()
{
    return "kv.launcher.browser";
}

TFrameBrowser::TFrameBrowser(const BrowserViewFactory& makeView, QWidget* parent)
    : QWidget(parent)
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlAddress"));
    strip->setFixedHeight(26);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 1, 2, 1);
    row->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Dirección:"), strip);
    IEAddress1 = new QComboBox(strip);
    IEAddress1->setObjectName(QStringLiteral("IEAddress1"));
    IEAddress1->setEditable(true);
    IEAddress1->setInsertPolicy(QComboBox::NoInsert);
    IEAddress1->setMaxVisibleItems(8);
    IEAddress1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    IEAddress1->completer()->setCompletionMode(QCompleter::PopupCompletion);
    IEAddress1->completer()->setFilterMode(Qt::MatchStartsWith);
    IEAddress1->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    for (const auto& url : ReadTypedUrls())
        IEAddress1->addItem(QString::fromStdString(url));
    IEAddress1->clearEditText();
    // The box, not its line, has the focus (the line's focus proxy is the box), and the box hands
    // keys on to its line directly, past any filter: Enter is caught on the box, and on the line for
    // keys sent to it alone.
    IEAddress1->installEventFilter(this);
    IEAddress1->lineEdit()->installEventFilter(this);
    SpeedButton1 = new QToolButton(strip);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Ir"));
    SpeedButton1->setAutoRaise(true);
    row->addWidget(label);
    row->addWidget(IEAddress1, 1);
    row->addWidget(SpeedButton1);

    view_ = makeView(this);
    view_->widget()->setObjectName(QStringLiteral("wbBrowser"));
    view_->setPageChanged([this] { RefreshIEAddress(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(view_->widget(), 1);

    connect(IEAddress1, qOverload<int>(&QComboBox::activated), this, [this] { DoURLSelected(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { OpenBoxText(); });
}

// The view goes first, while this widget still stands: it may call back into it as it closes.
TFrameBrowser::~TFrameBrowser()
{
    if (view_) view_->setPageChanged({});
    view_.reset();
}

void TFrameBrowser::SetURL(const QString& address)
{
    if (address.isEmpty())
        return;
    IEAddress1->setEditText(address);
    DoURLSelected();
}

QString TFrameBrowser::GetURL() const
{
    return IEAddress1->currentText();
}

void TFrameBrowser::DoURLSelected()
{
    if (!FIsRefreshingAddress)
        OpenBoxText();
}

void TFrameBrowser::OpenBoxText()
{
    const QString text = GetURL().trimmed();
    if (!text.isEmpty())
        view_->navigate(TypedAddressUrl(text));
}

void TFrameBrowser::RefreshIEAddress()
{
    Trace("TFrameBrowser.RefreshIEAddress");
    emit TitleChanged(view_->documentTitle());
    Trace("FIsRefreshingAddress := True");
    FIsRefreshingAddress = true;
    try {
        const QUrl location = view_->location();
        IEAddress1->setEditText(location.isEmpty() ? QString() : location.toString());
    } catch (...) {
        // The flag is cleared in every case; the box keeps what it had.
    }
    FIsRefreshingAddress = false;
    Trace("FIsRefreshingAddress := False;");
    Trace("TFrameBrowser.RefreshIEAddress end");
}

bool TFrameBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == IEAddress1 || watched == IEAddress1->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier)
                IEAddress1->setEditText(CompletedAddress(IEAddress1->currentText()));
            DoURLSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv::launcher
