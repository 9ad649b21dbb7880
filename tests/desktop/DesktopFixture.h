#pragma once
// The main window with the desktop layer installed, and a display list of small pictures.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "Desktop.h"
#include "ScopedCommand.h"
#include "DisplayList.h"
#include "ListBox.h"
#include "SlideShow.h"
#include "platform/InputBox.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace vvtest {

struct DesktopTest : ::testing::Test {
    QTemporaryDir dir;
    // The test's own program: its state, its command table and the catalogue over them.
    mutable vv::AppState appState;
    mutable vv::CommandTable commandTable;
    mutable vv::Catalogue catalogue{appState, commandTable};
    vv::Dekora2* w = nullptr;
    std::unique_ptr<vv::Desktop> desktop; // one per test: its windows and commands go with it

    void SetUp() override
    {
        w = &catalogue.mainWindow();
        desktop = std::make_unique<vv::Desktop>(catalogue.state(), catalogue.commands(), *w, catalogue.display());
        w->show();
    }
    void TearDown() override { vv::platform::setInputHandler(nullptr); }

    QString picture(const QString& name, int width = 64, int height = 48, QColor colour = QColor())
    {
        const QString path = dir.filePath(name);
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(colour.isValid() ? colour : QColor::fromHsv(int(qHash(name) % 360), 200, 200));
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // Fills the display list with n pictures p1.png .. pn.png and shows the first.
    QStringList fillDisplay(int n)
    {
        QStringList paths;
        for (int i = 1; i <= n; ++i)
            paths << picture(QStringLiteral("p%1.png").arg(i));
        fillDisplay(paths);
        return paths;
    }
    void fillDisplay(const QStringList& paths) { fillDisplayList(catalogue, paths); }
    int currentRow() const { return w->LstRight->listIndex(); }

    QAction* item(const char* name) const { return w->menus.action(QString::fromLatin1(name)); }
    bool checked(const char* name) const { return w->menus.checked(QString::fromLatin1(name)); }
    QString caption(const char* name) const { return item(name)->text(); }
    // A click on a menu item, as the user makes it.
    void click(const char* name) const { item(name)->trigger(); }

    vv::AppState& state() const { return catalogue.state(); }
    vv::CommandTable& commands() const { return catalogue.commands(); }
    vv::SlideShow* show() const { return &desktop->slideShow(); }
    QTimer* timer() const { return show()->tmrSlideShow; }
};

} // namespace vvtest
