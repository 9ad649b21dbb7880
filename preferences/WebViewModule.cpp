// The browser window's page views on the web engine, built as the module vv_webview (WebView.h).
#include "WebView.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace vv::info {

namespace {

// A page that, when told a host, follows links to that host only.
class KeptPage : public QWebEnginePage {
public:
    KeptPage(QWebEngineProfile* profile, const QString& onlyHost, QObject* parent)
        : QWebEnginePage(profile, parent)
        , onlyHost_(onlyHost)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (onlyHost_.isEmpty())
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        const QString scheme = url.scheme();
        return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
               && url.host().compare(onlyHost_, Qt::CaseInsensitive) == 0;
    }

private:
    QString onlyHost_;
};

class EngineView final : public WebView {
public:
    EngineView(QWidget* parent, const QString& onlyHost)
        : view_(new QWebEngineView(parent))
    {
        view_->setPage(new KeptPage(QWebEngineProfile::defaultProfile(), onlyHost, view_));
        QObject::connect(view_, &QWebEngineView::loadStarted, view_, [this] { busy_ = true; });
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool) { busy_ = false; });
        // The view owns this object: it goes with its widget.
        QObject::connect(view_, &QObject::destroyed, [this] { delete this; });
    }

    QWidget* widget() override { return view_; }

    void Navigate(const QString& address) override
    {
        const QUrl url = QUrl::fromUserInput(address);
        if (!url.isValid())
            return;
        busy_ = true; // from the request on, not only from the engine's first signal
        view_->load(url);
    }

    QString LocationName() const override { return view_->title(); }
    bool Busy() const override { return busy_; }

private:
    QWebEngineView* view_;
    bool busy_ = false;
};

WebView* create(QWidget* parent, const QString& onlyHost)
{
    return new EngineView(parent, onlyHost);
}

const WebViewModuleApi kApi = {sizeof(WebViewModuleApi), &create};

} // namespace

} // namespace vv::info

extern "C" __attribute__((visibility("default"))) const vv::info::WebViewModuleApi* VV_WEBVIEW_ENTRY()
{
    return &vv::info::kApi;
}
