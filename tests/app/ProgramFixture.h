#pragma once
// The program wired as app/main.cpp wires it, one per test, with small pictures made in a
// temporary folder.
#include "Catalogue.h"
#include "CatalogueFiles.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "Desktop.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "Startup.h"
#include "Transitional.h"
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

#include <optional>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vvtest {

struct ProgramTest : ::testing::Test {
    QTemporaryDir dir;
    vv::Catalogue catalogue{vv::transitional::state(), vv::transitional::commands()};
    std::optional<vv::Desktop> desktop;
    std::optional<vv::Options> options;
    std::optional<vv::Info> info;
    std::optional<vv::Statistics> statistics;
    std::optional<vv::BrowsingViewers> browsingViewers;
    std::optional<vv::Viewers> viewers;

    // What app/main.cpp does before the start-up.
    void SetUp() override
    {
        desktop.emplace(catalogue.state(), catalogue.commands(), catalogue.mainWindow(), catalogue.display());
        options.emplace(catalogue.state(), catalogue.commands(), catalogue.mainWindow(), catalogue.display());
        info.emplace(catalogue.commands());
        statistics.emplace(catalogue.state(), catalogue.commands(), catalogue.mainWindow());
        browsingViewers.emplace(catalogue.state(), catalogue.commands(), catalogue.mainWindow(),
                                catalogue.engineWindow(), catalogue.display());
        viewers.emplace(catalogue.state(), catalogue.commands(), catalogue.mainWindow(), catalogue.engineWindow(),
                        catalogue.display());
    }

    vv::Dekora2* main() const { return vv::Dekora2::instance(); }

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
        vv::UpdateControlStates();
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
