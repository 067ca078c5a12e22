#pragma once
// The web view a browser page shows, as the page sees it. The launcher's is TWebBrowserBR (its
// own library, launcher_ui_web, over the toolkit's web engine); the frames' logic needs only this
// face, so their tests run without a web engine.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace kv::launcher {

class IBrowserView {
public:
    virtual ~IBrowserView() = default;
    // The widget to place in the page; owned by the page's widget tree once placed.
    virtual QWidget* widget() = 0;
    virtual void navigate(const QUrl& url) = 0;
    // The address loaded (or loading) now; empty before the first navigation.
    virtual QUrl location() const = 0;
    // The loaded document's title; empty when no document is loaded.
    virtual QString documentTitle() const = 0;
    // Called after a navigation completes, a document completes and the title changes.
    virtual void setPageChanged(std::function<void()> changed) = 0;
};

// Makes the view of one page, its widget parented to `parent`.
using BrowserViewFactory = std::function<std::unique_ptr<IBrowserView>(QWidget* parent)>;

} // namespace kv::launcher
