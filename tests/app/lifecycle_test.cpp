// The start-up and the exit of the whole program, recorded as the user (and the disk) sees them:
// which windows show and hide in which order, what is in place when the tray window first shows,
// and at exit that the settings and the list are written before anything goes, then the tray
// icon, the loaded windows and the main window go in their order, and the event loop ends. A
// close after a command-line start writes nothing. Each test runs in its own process.
#include "ProgramFixture.h"

#include "DirectoryDialog.h"
#include "EngineWindow.h"
#include "ListFile.h"
#include "SettingsFile.h"
#include "frmTip.h"
#include "platform/AppPaths.h"
#include "platform/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>

using namespace vv;

namespace {

// Shows and hides of the program's top-level windows, in order, by a short name.
struct WindowLog : QObject {
    QStringList events;
    std::function<void(const QString&)> onEvent; // runs as each event is recorded

    WindowLog() { qApp->installEventFilter(this); }
    ~WindowLog() override { qApp->removeEventFilter(this); }

    void add(const QString& event)
    {
        events << event;
        if (onEvent)
            onEvent(event);
    }
    static QString nameOf(const QObject* o)
    {
        const QString cls = QString::fromLatin1(o->metaObject()->className());
        if (cls == QLatin1String("vv::info::frmSplash"))
            return QStringLiteral("splash");
        if (cls == QLatin1String("vv::frmSystemTray"))
            return QStringLiteral("tray window");
        if (cls == QLatin1String("vv::Dekora2"))
            return QStringLiteral("main window");
        return {};
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && !e->spontaneous() && o->isWidgetType()
            && static_cast<QWidget*>(o)->isWindow()) {
            const QString name = nameOf(o);
            if (!name.isEmpty())
                add(name + (e->type() == QEvent::Show ? QStringLiteral(" shown") : QStringLiteral(" hidden")));
        }
        return false;
    }
};

struct LifecycleTest : vvtest::ProgramTest {
    WindowLog log;
    QString folder = platform::programFolder();

    void SetUp() override
    {
        ProgramTest::SetUp();
        platform::ModalRunner<info::frmTip>::runner = [this](info::frmTip& tip) {
            log.add(QStringLiteral("tips"));
            tip.accept();
        };
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        platform::ModalRunner<info::frmTip>::runner = nullptr;
    }

    bool exists(const QString& name) const { return QFile::exists(folder + name); }
    // The tray icon's removal, which every way out begins with.
    void recordTrayIconRemoval()
    {
        CommandTable& commands = ProgramTest::commands();
        const CommandTable::Handler remove = commands.handler(command::RemoveTrayIcon);
        ASSERT_TRUE(remove);
        commands.add(command::RemoveTrayIcon, [this, remove](int argument) {
            log.add(QStringLiteral("tray icon removed"));
            remove(argument);
        });
    }
    void recordUnload(QObject* window, const QString& name)
    {
        QObject::connect(window, &QObject::destroyed, [this, name] { log.add(name + QStringLiteral(" unloaded")); });
    }
    // Runs `exit` from the program's own event loop and records the loop's end.
    void runUntilExit(const std::function<void()>& exit)
    {
        QTimer::singleShot(0, exit);
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(20000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        log.add(QStringLiteral("event loop ended"));
    }
};

} // namespace

TEST_F(LifecycleTest, StartUpShowsItsWindowsInOrderWithTheSettingsReadBeforeTheTray)
{
    SettingsData stored;
    stored.SlideShowInterval = 7;
    ASSERT_TRUE(saveSettingsFile(settingsFilePath(folder), stored));
    const QString path = picture(QStringLiteral("start.png"));

    // What stands when the tray window first shows: the hidden windows loaded, the settings
    // read, the main window not shown yet.
    bool engineLoaded = false, dialogLoaded = false, settingsRead = false, mainHidden = false;
    log.onEvent = [&](const QString& event) {
        if (event != QLatin1String("tray window shown"))
            return;
        engineLoaded = app->catalogue().isEngineWindowLoaded();
        dialogLoaded = app->catalogue().search().directoryDialogLoaded();
        settingsRead = state().SlideShowInterval == 7;
        mainHidden = !main()->isVisible();
    };
    QObject::connect(main()->LstRight->model(), &QAbstractItemModel::rowsInserted, [this] {
        log.add(QStringLiteral("command-line picture listed"));
    });

    ASSERT_TRUE(main()->Form_Load(QLatin1Char('"') + path + QLatin1Char('"')));
    settle();
    EXPECT_EQ(log.events, (QStringList{"splash shown", "tray window shown", "main window shown",
                                       "command-line picture listed", "splash hidden", "tray window hidden", "tips"}));
    EXPECT_TRUE(engineLoaded);
    EXPECT_TRUE(dialogLoaded);
    EXPECT_TRUE(settingsRead);
    EXPECT_TRUE(mainHidden);
    // The first activation took the command line.
    EXPECT_TRUE(state().OpenedFromCommandLine);
    EXPECT_EQ(state().ViewMode, 1);
    EXPECT_EQ(main()->lblCount->text(), QStringLiteral("1"));
    EXPECT_EQ(main()->CurrentPicture->text(), QStringLiteral("1"));
    EXPECT_EQ(state().CurrentFile, path);
}

TEST_F(LifecycleTest, ExitWritesFirstThenUnloadsInItsOrderAndEndsTheLoop)
{
    ASSERT_TRUE(main()->Form_Load(QString()));
    settle();
    listEntries(pictures(2));
    main()->LstRight->setListIndex(1);
    log.events.clear();

    recordTrayIconRemoval();
    recordUnload(catalogue().search().directoryDialog(), QStringLiteral("directory dialog"));
    bool writtenFirst = false;
    log.onEvent = [&](const QString& event) {
        if (event == QLatin1String("tray icon removed"))
            writtenFirst = exists(kSettingsFileName) && exists(kStandardListFileName);
    };
    runUntilExit([this] { main()->menus.action(QStringLiteral("mnuFileExit"))->trigger(); });

    EXPECT_EQ(log.events, (QStringList{"tray icon removed", "directory dialog unloaded", "main window hidden",
                                       "event loop ended"}));
    EXPECT_TRUE(writtenFirst);
    EXPECT_TRUE(state().exitRequested);
    const ListLoadResult list = loadListFile(folder + kStandardListFileName);
    EXPECT_EQ(list.read.list.entries.size(), 2);
    EXPECT_EQ(list.read.list.currentIndex, 2);
}

TEST_F(LifecycleTest, ClosingAfterACommandLineStartWritesNothing)
{
    ASSERT_TRUE(main()->Form_Load(picture(QStringLiteral("start.png"))));
    settle();
    ASSERT_TRUE(state().OpenedFromCommandLine);
    log.events.clear();
    recordTrayIconRemoval();

    runUntilExit([this] { main()->close(); });

    EXPECT_EQ(log.events, (QStringList{"tray icon removed", "event loop ended"}));
    EXPECT_TRUE(state().exitRequested);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// File > Exit after such a start writes the settings, but no list.
TEST_F(LifecycleTest, ExitAfterACommandLineStartWritesTheSettingsAlone)
{
    ASSERT_TRUE(main()->Form_Load(picture(QStringLiteral("start.png"))));
    settle();
    log.events.clear();
    recordTrayIconRemoval();
    runUntilExit([this] { main()->menus.action(QStringLiteral("mnuFileExit"))->trigger(); });
    EXPECT_EQ(log.events.first(), QStringLiteral("tray icon removed"));
    EXPECT_EQ(log.events.last(), QStringLiteral("event loop ended"));
    EXPECT_TRUE(exists(kSettingsFileName));
    EXPECT_FALSE(exists(kStandardListFileName));
}
