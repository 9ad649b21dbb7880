// Starts the real program as a process, each run with its own temporary XDG folders.
#include "UserFolders.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>

namespace {

struct Env {
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Env()
    {
        for (const auto& [var, dir] : userFolders(root.path()))
            env.insert(var, dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VISTREL_VIEW_SPLASH_MS"), QStringLiteral("0"));
    }
    // The program's data folder under this run's XDG_DATA_HOME, e.g.
    // <root>/XDG_DATA_HOME/Morvane-Software/Vistrel-View; the second test expects it to hold no
    // files after a close.
    QString programFolder() const { return env.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/Morvane-Software/Vistrel-View"); }
    // The single-instance lock sits in this run's own runtime folder, so runs of different tests
    // never see each other's lock.
    QString lockFile() const { return env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/Vistrel-View.lock"); }
    void start(QProcess& p, const QStringList& args) const
    {
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VV_APP_PATH), args);
        // A failed ASSERT here returns only from start, not from the calling test, which then goes
        // on with a process that never started.
        ASSERT_TRUE(p.waitForStarted(10000));
    }
};

// Polls every 50 ms until the file exists; ms = 10000 allows up to 200 checks, and ms <= 0 returns
// false without looking once.
bool waitForFile(const QString& path, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (QFile::exists(path))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(StartupProcess, SecondStartExitsAtOnceAndShowsNothing)
{
    Env e;
    QProcess first;
    e.start(first, {});
    // The lock file appearing is the sign that the first run is up before the second one starts.
    ASSERT_TRUE(waitForFile(e.lockFile(), 10000));

    QProcess second;
    e.start(second, {QStringLiteral("/tmp/some picture.jpg")});
    EXPECT_TRUE(second.waitForFinished(5000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second run's normal exit with code 0 must leave the first run untouched.
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(10000));
    // A terminated run removes its lock on the way out.
    EXPECT_FALSE(QFile::exists(e.lockFile()));
}

TEST(StartupProcess, ClosingARunWithAFileArgumentWritesNothingAndLeavesNoLock)
{
    Env e;
    const QString picture = e.root.filePath(QStringLiteral("start.png"));
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    ASSERT_TRUE(img.save(picture));

    QProcess p;
    e.start(p, {picture});
    ASSERT_TRUE(waitForFile(e.lockFile(), 10000));
    QThread::msleep(300);
    p.terminate(); // reaches the close request like any other way of closing
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_FALSE(QFile::exists(e.lockFile()));
    // Hidden files are listed too, so a leftover temporary file would also fail this check.
    EXPECT_TRUE(QDir(e.programFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(StartupProcess, StaleLockOfACrashedRunDoesNotBlockTheNextStart)
{
    Env e;
    QProcess first;
    e.start(first, {});
    ASSERT_TRUE(waitForFile(e.lockFile(), 10000));
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(e.lockFile()));

    QProcess next;
    e.start(next, {});
    // Still running after 500 ms means the stale lock did not make it exit as a second start does.
    QThread::msleep(500);
    EXPECT_EQ(next.state(), QProcess::Running);
    next.terminate();
    EXPECT_TRUE(next.waitForFinished(10000));
}
