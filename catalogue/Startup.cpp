#include "Startup.h"

#include "Catalogue.h"
#include "CatalogueFiles.h"
#include "AppState.h"
#include "CommandTable.h"
#include "ControlStates.h"
#include "DirectoryDialog.h"
#include "FolderSearch.h"
#include "SearchProgress.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "Paths.h"
#include "PictureDisplay.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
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
// Where the signal handler writes: one byte per signal, read back on the event loop.
int g_signalWriteEnd = -1;

void writeSignalByte(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalWriteEnd, &c, 1);
}

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    if (g_signalWriteEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_) != 0)
        return;
    g_signalWriteEnd = pipe_[0];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char c;
        [[maybe_unused]] auto n = ::read(pipe_[1], &c, 1);
        onSignal_();
    });
    struct sigaction sa = {};
    sa.sa_handler = writeSignalByte;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kTerminationSignals)
        sigaction(sig, &sa, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (pipe_[0] < 0)
        return;
    // From here on a signal ends the process the ordinary way.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : kTerminationSignals)
        sigaction(sig, &sa, nullptr);
    notifier_.reset();
    g_signalWriteEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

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

bool Dekora2::Form_Load(const QString& commandLine)
{
    const qint64 started = platform::monotonicMs(); // a pass through midnight does not lengthen the wait
    commandLine_ = commandLine;
    state_.AppPath = GetAppPath();
    if (!owner_.CheckPrevInstance())
        return false; // another instance runs: nothing is shown, nothing written
    commands_.run(command::ShowStartupSplash);

    txtPrgTitle->setText(QStringLiteral("~~~ Morvane-SoftWare Vistrel-View ~~~") + QChar(13) + QLatin1Char('\n')
                         + QStringLiteral("Your pictures on your desktop"));
    hide();
    // The hidden windows: the engine window is the catalogue's, made with it.
    owner_.search().directoryDialog();
    owner_.files().LoadSettings();
    commands_.run(command::ShowTrayWindow); // its first showing adds the tray icon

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
    commands_.run(command::FocusStartupSplash);
    platform::waitWithEventsUntil(started + splashMinimumMs());
    commands_.run(command::EndStartupSplash);
    commands_.run(command::HideTrayWindow); // the icon stays
    if (!state_.exitRequested)
        commands_.run(command::ShowStartupTips);
    platform::yieldToEvents();
    return true;
}

void Dekora2::Form_Activate()
{
    state_.ViewMode = 1;
    if (!AlreadyActivated) {
        AlreadyActivated = true;
        Form_Resize();
        const QString path = commandLinePicture(commandLine_);
        if (!commandLine_.isEmpty()) {
            state_.OpenedFromCommandLine = true;
            if (!path.isEmpty()) {
                state_.displayList.append(path); // the count follows
                state_.CurrentFile = LstRight->selectedText();
                state_.setCurrentPicture(1);
                owner_.display().NextPicture();
            }
        }
    }
    owner_.controlStates().UpdateControlStates();
}

bool Catalogue::CheckPrevInstance()
{
    return instanceLock_.acquire();
}

void Catalogue::EndProcessNow()
{
    state_.exitRequested = true;
    commands_.run(command::RemoveTrayIcon);
    // The process ends through the event loop and the owner's teardown, so that the workers stop
    // and the single-instance lock is released.
    QCoreApplication::exit(0);
}

void Catalogue::ExitProgram()
{
    if (exiting_)
        return; // runs once to its end, even when reached again from a nested event loop
    exiting_ = true;
    state_.exitRequested = true;
    files_->SaveSettingsAndList(); // a file that cannot be written is reported; the exit goes on
    commands_.run(command::RemoveTrayIcon);
    unloadEngineWindow();
    search_->unloadWindows();
    unloadMainWindow();
    QCoreApplication::exit(0);
}

} // namespace vv
