#pragma once
// One page of the browser panel: a strip 26 pixels high with "Dirección:", the address box
// IEAddress1 (typed addresses from before, completion of what is typed, 8 rows in its list) and the
// flat button "Ir", over the page's web view wbBrowser.
//
// Enter in the box opens its text; Ctrl+Enter first makes the typed word "http://www.<word>.com".
// When the view has loaded something, the page's title goes to the tab (TitleChanged) and the
// loaded address into the box, under FIsRefreshingAddress, so that writing the box opens nothing.

#include "launcher/ui/TFrameBrowserView.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;

namespace kv::launcher {

// The trace texts of the address refresh go to this logging category at debug level.
const char* BrowserTraceCategory();

class TFrameBrowser : public QWidget {
    Q_OBJECT
public:
    TFrameBrowser(const BrowserViewFactory& makeView, QWidget* parent = nullptr);
    ~TFrameBrowser() override;

    // Puts a non-empty address into the box and opens it.
    void SetURL(const QString& address);
    // The text of the address box.
    QString GetURL() const;
    // Opens the box's text in the view, unless the box is being refreshed from the view.
    void DoURLSelected();
    // Shows what the view has loaded: title to the tab, address into the box.
    void RefreshIEAddress();

    QComboBox* IEAddress1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    IBrowserView& wbBrowser() { return *view_; }

signals:
    void TitleChanged(const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenBoxText();

    std::unique_ptr<IBrowserView> view_;
    bool FIsRefreshingAddress = false;
};

} // namespace kv::launcher
