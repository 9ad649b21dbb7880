#pragma once
// One page view of the browser window. The web engine is large, so the views are built in a module
// of their own (vv_webview, WebViewModule.cpp) that WebEngine.cpp loads when the browser window
// first opens; the program itself does not link the engine. Both sides are built together from
// one tree: the table below may use Qt types, its entry point's name carries its version and the
// table its size.
#include <QString>
#include <cstddef>

class QWidget;

namespace vv::info {

class WebView {
public:
    virtual ~WebView() = default;
    virtual QWidget* widget() = 0;
    virtual void Navigate(const QString& address) = 0;
    // The title of the page shown.
    virtual QString LocationName() const = 0;
    // A load has started and not finished.
    virtual bool Busy() const = 0;
};

struct WebViewModuleApi {
    std::size_t size;  // sizeof(WebViewModuleApi) as the module was built
    // A view inside parent. With onlyHost set, it follows links to http and https addresses of
    // that host alone.
    WebView* (*create)(QWidget* parent, const QString& onlyHost);
};

} // namespace vv::info

#define VV_WEBVIEW_ENTRY vv_webview_module_v1
#define VV_WEBVIEW_ENTRY_NAME "vv_webview_module_v1"
extern "C" const vv::info::WebViewModuleApi* VV_WEBVIEW_ENTRY();
