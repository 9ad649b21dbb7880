// The wallpaper commands as the Picture menu runs them: the shown picture is written as the
// bitmap, the two values go to the registry store, and failures are reported, never applied.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Dekora2.h"
#include "DesktopWallpaper.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "StatusBar.h"
#include "Startup.h"
#include "platform/Dialogs.h"
#include "platform/RegistryStore.h"
#include "platform/Wallpaper.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace vv;

namespace {

struct WallpaperCommandTest : ::testing::Test {
    QTemporaryDir dir;
    QStringList messages;
    QString logPath;
    // The test's own program: its state, its command table and the catalogue over them.
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
    std::unique_ptr<DesktopWallpaper> wallpaper; // one per test, as the desktop holds it

    void SetUp() override
    {
        platform::RegistryKey::setFileForTests(dir.filePath(QStringLiteral("registry.ini")));
        platform::setMessageHandler([this](const platform::MessageRequest& r) {
            messages << r.text;
            return QMessageBox::Ok;
        });
        // A stub gsettings first on PATH, logging its arguments; GNOME forced.
        logPath = dir.filePath(QStringLiteral("gsettings.log"));
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        writeStub(0);
        qputenv("PATH", (dir.filePath(QStringLiteral("bin")) + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
        platform::setWallpaperBackendOverride(platform::WallpaperBackend::Gnome);

        const QString picture = dir.filePath(QStringLiteral("shown.png"));
        QImage img(64, 32, QImage::Format_RGB32);
        img.fill(Qt::darkRed);
        ASSERT_TRUE(img.save(picture));
        Dekora2* w = &catalogue.mainWindow();
        wallpaper = std::make_unique<DesktopWallpaper>(*w, catalogue.display());
        w->LstRight->list()->append(picture);
        w->lblCount->setText(QStringLiteral("1"));
        w->LstRight->setCurrentRow(0);
    }
    void TearDown() override
    {
        platform::setMessageHandler(nullptr);
        platform::setWallpaperBackendOverride(std::nullopt);
    }
    void writeStub(int exitCode)
    {
        const QString stub = dir.filePath(QStringLiteral("bin/gsettings"));
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\nexit %2\n").arg(logPath).arg(exitCode).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString value(const QString& name)
    {
        platform::RegistryKey key;
        QString v;
        key.open(platform::RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), platform::KeyQueryValue);
        key.queryString(name, &v);
        return v;
    }
    QString bitmap() const { return GetAppPath() + QStringLiteral("Vistrel-Viewer.bmp"); }
};

} // namespace

TEST_F(WallpaperCommandTest, EachCommandWritesItsValuesAndTheBitmap)
{
    struct Case { bool (DesktopWallpaper::*command)(WallpaperReport); const char* tile; const char* style; };
    const Case cases[] = {{&DesktopWallpaper::SetWallpaperCentered, "0", "0"}, {&DesktopWallpaper::SetWallpaperStretched, "0", "2"},
                          {&DesktopWallpaper::SetWallpaperTiled, "1", "0"}, {&DesktopWallpaper::ClearWallpaper, "1", "0"}};
    for (const Case& c : cases) {
        EXPECT_TRUE((wallpaper.get()->*c.command)(WallpaperReport::MessageBox));
        EXPECT_EQ(value(QStringLiteral("TileWallpaper")), QString::fromLatin1(c.tile));
        EXPECT_EQ(value(QStringLiteral("WallpaperStyle")), QString::fromLatin1(c.style));
    }
    EXPECT_TRUE(messages.isEmpty());
    const QImage written(bitmap());
    EXPECT_EQ(written.size(), QSize(64, 32)); // removal leaves the bitmap in place
    EXPECT_EQ(written.pixel(10, 10), QColor(Qt::darkRed).rgb());
}

TEST_F(WallpaperCommandTest, BitmapThatCannotBeWrittenIsReportedAndNotApplied)
{
    QFile::remove(bitmap());
    ASSERT_TRUE(QDir().mkpath(bitmap())); // a folder where the bitmap should go
    QFile::remove(logPath);
    EXPECT_FALSE(wallpaper->SetWallpaperCentered(WallpaperReport::MessageBox));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Vistrel-Viewer.bmp")));
    EXPECT_FALSE(QFile::exists(logPath)); // the desktop was not asked
    // During a slide show the same failure goes to the status bar instead.
    EXPECT_FALSE(wallpaper->SetWallpaperStretched(WallpaperReport::StatusBar));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(catalogue.mainWindow().StatusBar1->panelText(2).contains(QStringLiteral("Vistrel-Viewer.bmp")));
    QDir(bitmap()).removeRecursively();
}

TEST_F(WallpaperCommandTest, DesktopThatRefusesIsSaidOnceInTheStatusBar)
{
    writeStub(1);
    StatusBar1* bar = catalogue.mainWindow().StatusBar1;
    EXPECT_FALSE(wallpaper->SetWallpaperCentered(WallpaperReport::MessageBox));
    EXPECT_TRUE(messages.isEmpty()); // no message box for a refusal
    EXPECT_TRUE(bar->panelText(2).startsWith(QStringLiteral("The desktop did not take the wallpaper")));
    bar->setPanelText(2, QStringLiteral("marker"));
    EXPECT_FALSE(wallpaper->SetWallpaperCentered(WallpaperReport::MessageBox));
    EXPECT_EQ(bar->panelText(2), QStringLiteral("marker")); // the same refusal is not repeated
}
