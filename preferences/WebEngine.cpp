#include "WebEngine.h"

#include "Modules.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QtGlobal>

#include <cerrno>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// Qt's own setter of the context all others share with; the web engine reads it back.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();

namespace vv::info {

namespace {

bool g_unsandboxed = false;

// The context every later one shares with, as the attribute Qt::AA_ShareOpenGLContexts would have
// made in the application's constructor. Nothing of ours draws with OpenGL, so no context exists
// yet that would miss the sharing.
void makeSharedContext()
{
    if (qt_gl_global_share_context() || !QGuiApplication::instance())
        return;
    // Kept even when it cannot be created (no OpenGL here): the engine then draws without it.
    auto* context = new QOpenGLContext(qApp);
    context->create();
    qt_gl_set_global_share_context(context);
}

const WebViewModuleApi* loadModule()
{
    const QString reason = sandboxUnavailableReason();
    if (!reason.isEmpty() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        g_unsandboxed = true;
        qWarning("Vistrel-View: the web engine runs without its sandbox (%s); its pages keep to the site's host",
                 qPrintable(reason));
    } else if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0) {
        g_unsandboxed = true;
        qWarning("Vistrel-View: the web engine's sandbox is switched off; its pages keep to the site's host");
    }
    makeSharedContext();
    const WebViewModuleApi* api = openModule<WebViewModuleApi>(
        modulePaths(QStringLiteral(VV_BUILD_ROOT), QStringLiteral(VV_WEBVIEW_BUILD_PATH), QStringLiteral(VV_WEBVIEW_FILE_NAME),
                    QStringLiteral(VV_WEBVIEW_INSTALL_DIR)),
        VV_WEBVIEW_ENTRY_NAME, "vv_webview");
    if (api)
        return api;
    qWarning("vv_webview: module not found; the browser window shows no pages");
    return nullptr;
}

// The engine's sandbox needs a new user namespace with its own process and network namespaces.
// Tried in a child of its own: a process with threads may not enter a new user namespace.
bool userNamespacesWork()
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

QString sandboxUnavailableReason()
{
    if (geteuid() == 0)
        return QStringLiteral("running as root");
    if (!userNamespacesWork())
        return QStringLiteral("no user namespaces here, as in many containers");
    return {};
}

bool webEngineUnsandboxed()
{
    return g_unsandboxed;
}

const WebViewModuleApi* webViewModule()
{
    static const WebViewModuleApi* api = loadModule();
    return api;
}

} // namespace vv::info
