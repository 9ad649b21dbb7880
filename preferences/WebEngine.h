#pragma once
// Loads the web engine's module when the browser window first needs it, ready to run: the engine's
// shared graphics context is made then (made at start-up, as the engine's documentation has it,
// it would cost every start the time to bring up OpenGL), and its sandbox is switched off only
// where it cannot run.
#include "WebView.h"

#include <QString>

namespace vv::info {

// The module, loaded on first use; null when it is missing (the browser then shows no pages).
const WebViewModuleApi* webViewModule();

// Why the engine must run without its sandbox here ("running as root", "no user namespaces");
// empty when the sandbox can run. Asked once, before the module loads.
QString sandboxUnavailableReason();

// True once the module was loaded with its sandbox off: the views then keep to the site's host.
bool webEngineUnsandboxed();

} // namespace vv::info
