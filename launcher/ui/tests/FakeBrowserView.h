#pragma once
// A stand-in for the web view: it records what it was asked to open, "loads" it at once (the title
// is the address's file name) and tells its page, as the real view does when a load completes.

#include "launcher/ui/TFrameBrowserView.h"

#include <QLabel>

#include <vector>

namespace kv::launcher::testing {

class FakeBrowserView : public QLabel, public IBrowserView {
public:
    explicit FakeBrowserView(QWidget* parent) : QLabel(parent) {}
    QWidget* widget() override { return this; }
    void navigate(const QUrl& url) override
    {
        opened.push_back(url);
        location_ = url;
        setText(url.toString());
        if (changed_) changed_();
    }
    QUrl location() const override { return location_; }
    QString documentTitle() const override { return location_.isEmpty() ? QString() : location_.fileName(); }
    void setPageChanged(std::function<void()> changed) override { changed_ = std::move(changed); }

    std::vector<QUrl> opened;

private:
    QUrl location_;
    std::function<void()> changed_;
};

// The factory a test gives the panel; `made` keeps every view it made, in order.
inline BrowserViewFactory FakeViews(std::vector<FakeBrowserView*>& made)
{
    return [&made](QWidget* parent) {
        auto view = std::make_unique<FakeBrowserView>(parent);
        made.push_back(view.get());
        return std::unique_ptr<IBrowserView>(std::move(view));
    };
}

} // namespace kv::launcher::testing
