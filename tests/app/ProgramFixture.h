#pragma once
// The program as app/main.cpp builds it (its owner), one per test, with small pictures made in a
// temporary folder.
#include "Application.h"
#include "CatalogueFiles.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "Desktop.h"
#include "FolderSearch.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "PictureLists.h"
#include "Startup.h"
#include "preferences/Info.h"
#include "preferences/Options.h"
#include "statistics/Statistics.h"
#include "viewers/BrowsingViewers.h"
#include "viewers/Viewers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vvtest {

struct ProgramTest : ::testing::Test {
    QTemporaryDir dir;
    // What app/main.cpp builds before the start-up; it goes at the end of the test as after main().
    std::unique_ptr<vv::Application> app = std::make_unique<vv::Application>();
    vv::Desktop* desktop = &app->desktop();
    vv::Options* options = &app->options();
    vv::Info* info = &app->info();
    vv::Statistics* statistics = &app->statistics();
    vv::BrowsingViewers* browsingViewers = &app->browsingViewers();
    vv::Viewers* viewers = &app->viewers();

    // The owner goes before what a test added to it (handlers, logs) goes with the test.
    void TearDown() override { app.reset(); }

    vv::Dekora2* main() const { return &app->mainWindow(); }
    vv::AppState& state() const { return app->state(); }
    vv::CommandTable& commands() const { return app->commands(); }
    vv::Catalogue& catalogue() const { return app->catalogue(); }
    vv::PictureDisplay& display() const { return app->catalogue().display(); }
    vv::PictureLists& lists() const { return app->catalogue().lists(); }

    QString picture(const QString& name, int width = 64, int height = 48, const char* format = "PNG")
    {
        const QString path = dir.filePath(name);
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(int(qHash(name) % 360), 200, 200));
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    QStringList pictures(int n, int width = 64, int height = 48)
    {
        QStringList paths;
        for (int i = 1; i <= n; ++i)
            paths << picture(QStringLiteral("p%1.png").arg(i), width, height);
        return paths;
    }
    // The entries go in as a loaded list leaves them, without a selection.
    void listEntries(const QStringList& paths)
    {
        for (const QString& p : paths)
            main()->LstRight->list()->append(p);
        main()->lblCount->setText(QString::number(main()->LstRight->count()));
        catalogue().controlStates().UpdateControlStates();
    }
    static void settle(int ms = 50)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents();
    }
};

} // namespace vvtest
