#include "WebEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QtGlobal>

#include <cerrno>
#include <dlfcn.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// Qt's own setter of the context all others share with; the web engine reads it back.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();

namespace vv::info {

namespace {

bool g_unsandboxed = false;

// An executable of the build tree takes the module built with it; any other takes the one beside
// it, or the one installed with it.
QStringList modulePaths()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString buildRoot = QFileInfo(QStringLiteral(VV_BUILD_ROOT)).canonicalFilePath();
    if (!buildRoot.isEmpty() && (exeDir == buildRoot || exeDir.startsWith(buildRoot + QLatin1Char('/'))))
        return {QStringLiteral(VV_WEBVIEW_BUILD_PATH)};
    return {exeDir + QStringLiteral("/" VV_WEBVIEW_FILE_NAME),
            QDir::cleanPath(exeDir + QStringLiteral("/" VV_WEBVIEW_INSTALL_DIR "/" VV_WEBVIEW_FILE_NAME))};
}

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

const WebViewModuleApi* openModule()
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
    for (const QString& path : modulePaths()) {
        if (!QFileInfo(path).isFile())
            continue;
        // Never closed: the engine lives until the process ends.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qWarning("vv_webview: %s", dlerror());
            continue;
        }
        auto entry = reinterpret_cast<const WebViewModuleApi* (*)()>(dlsym(handle, VV_WEBVIEW_ENTRY_NAME));
        const WebViewModuleApi* api = entry ? entry() : nullptr;
        if (api && api->size == sizeof(WebViewModuleApi))
            return api;
        qWarning("vv_webview: %s is of another build", qPrintable(path));
    }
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
    static const WebViewModuleApi* api = openModule();
    return api;
}

} // namespace vv::info
