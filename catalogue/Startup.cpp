#include "Startup.h"

#include "CatalogueFiles.h"
#include "ControlStates.h"
#include "DirectoryDialog.h"
#include "SearchProgress.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "EngineWindow.h"
#include "Paths.h"
#include "PictureDisplay.h"
#include "Transitional.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "preferences/HelpFile.h"
#include "platform/Yield.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vv {

namespace {
platform::SingleInstance g_instanceLock;
bool g_exitRequested = false;
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[0], &c, 1);
}
} // namespace

QString GetAppPath()
{
    return platform::programFolder();
}

int splashMinimumMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VISTREL_VIEW_SPLASH_MS", &ok);
    return ok && ms >= 0 ? ms : 5000;
}

QString commandLinePicture(const QString& argument)
{
    QString path = argument;
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (path.isEmpty())
        return {};
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

void installTerminationHandlers()
{
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[1], &c, 1);
        // A session end or a kill reaches the close request like any other way of closing.
        if (Dekora2::isLoaded())
            Dekora2::instance()->close();
        else
            QCoreApplication::exit(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool Dekora2::Form_Load(const QString& commandLine)
{
    const qint64 started = platform::monotonicMs(); // a pass through midnight does not lengthen the wait
    commandLine_ = commandLine;
    transitional::state().AppPath = GetAppPath();
    if (!g_instanceLock.acquire())
        return false; // another instance runs: nothing is shown, nothing written
    transitional::commands().run(command::ShowStartupSplash);

    txtPrgTitle->setText(QStringLiteral("~~~ Morvane-SoftWare Vistrel-View ~~~") + QChar(13) + QLatin1Char('\n')
                         + QStringLiteral("Your pictures on your desktop"));
    hide();
    checkjpg::instance(); // the hidden engine window
    directoryDialog();
    LoadSettings();
    transitional::commands().run(command::ShowTrayWindow); // its first showing adds the tray icon

    // The window starts maximised over its design size, which Restore comes back to. That normal
    // window is placed by its frame, inside the screen's available area: a client rectangle set
    // to the whole area would put the title bar above the screen's top edge.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        const QSize outer(width() + kFrameWidthPx, height() + kFrameHeightPx - menuBar()->height());
        move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
             area.y() + std::max(0, (area.height() - outer.height()) / 2));
    }
    showMaximized();
    // The help file is an asset: the item shows when the file its command opens is there.
    menus.setVisible(QStringLiteral("mnuHelpHelp"), !info::helpFile().isEmpty());
    platform::yieldToEvents();

    // The splash's minimum time, without a busy loop: events keep running meanwhile.
    transitional::commands().run(command::FocusStartupSplash);
    platform::waitWithEventsUntil(started + splashMinimumMs());
    transitional::commands().run(command::EndStartupSplash);
    transitional::commands().run(command::HideTrayWindow); // the icon stays
    if (!g_exitRequested)
        transitional::commands().run(command::ShowStartupTips);
    platform::yieldToEvents();
    return true;
}

void Dekora2::Form_Activate()
{
    transitional::state().ViewMode = 1;
    if (!AlreadyActivated) {
        AlreadyActivated = true;
        Form_Resize();
        const QString path = commandLinePicture(commandLine_);
        if (!commandLine_.isEmpty()) {
            transitional::state().OpenedFromCommandLine = true;
            if (!path.isEmpty()) {
                transitional::state().displayList.append(path); // the count follows
                transitional::state().CurrentFile = LstRight->selectedText();
                transitional::state().setCurrentPicture(1);
                NextPicture();
            }
        }
    }
    UpdateControlStates();
}

bool exitRequested()
{
    return g_exitRequested;
}

void EndProcessNow()
{
    g_exitRequested = true;
    transitional::commands().run(command::RemoveTrayIcon);
    // The process ends through the event loop, so that the single-instance lock is released.
    QCoreApplication::exit(0);
}

void ExitProgram()
{
    static bool running = false;
    if (running)
        return; // runs once to its end, even when reached again from a nested event loop
    running = true;
    g_exitRequested = true;
    SaveSettingsAndList(); // a file that cannot be written is reported; the exit goes on
    transitional::commands().run(command::RemoveTrayIcon);
    checkjpg::unload();
    unloadSearchWindows();
    Dekora2::unload();
    QCoreApplication::exit(0);
}

} // namespace vv
