#pragma once
// The main window with the viewers built for each test (the editing commands and the browsing
// viewers), a display list of pictures made in a temporary folder, and answers for the message
// boxes and file dialogs.
#include "AppState.h"
#include "BrowsingViewers.h"
#include "CommandTable.h"
#include "FirstPartAhead.h"
#include "Catalogue.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "Viewers.h"
#include "platform/Dialogs.h"
#include "platform/FileDialog.h"
#include "preferences/PreferenceValues.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <limits>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vvtest {

inline void settle(int ms = 50)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Four quadrants of distinct colours: red, green / blue, yellow. A turn or flip of it shows in
// which colour sits in the top-left corner.
inline QImage quadrants(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(0, 0, 255));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(255, 255, 0));
    return img;
}

struct ViewersTest : ::testing::Test {
    QTemporaryDir dir;
    // Each test has the program's objects of its own, built in the owner's order (and destroyed in
    // the reverse): the state, the command table, the catalogue, then the viewers.
    vv::AppState appState;
    vv::CommandTable commandTable;
    vv::Catalogue catalogue{appState, commandTable};
    vv::BrowsingViewers browsing{catalogue.state(), catalogue.commands(), catalogue.mainWindow(),
                                 catalogue.engineWindow(), catalogue.display()};
    vv::Viewers viewers{catalogue.state(), catalogue.commands(), catalogue.mainWindow(), catalogue.engineWindow(),
                        catalogue.display()};
    vv::Dekora2* w = nullptr;
    QList<vv::platform::MessageRequest> messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QList<vv::platform::FileDialogRequest> dialogs;
    vv::platform::FileDialogAnswer dialogAnswer;

    void SetUp() override
    {
        // These tests drive the viewer's own paths and hold the decode budget themselves: no part
        // is prepared ahead behind their back.
        browsing.firstPartAhead()->setStayMs(std::numeric_limits<int>::max());
        w = &catalogue.mainWindow();
        w->show();
        settle(); // the main window's own first layout happens now, not inside a check
        catalogue.controlStates().UpdateControlStates();
        vv::platform::setMessageHandler([this](const vv::platform::MessageRequest& r) {
            messages << r;
            return answer;
        });
        vv::platform::setFileDialogHandler([this](const vv::platform::FileDialogRequest& r) {
            dialogs << r;
            return dialogAnswer;
        });
    }
    void TearDown() override
    {
        vv::platform::setMessageHandler(nullptr);
        vv::platform::setFileDialogHandler(nullptr);
    }

    QString picture(const QString& name, const QImage& img, const char* format = nullptr)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    QString picture(const QString& name, int width, int height, QColor colour)
    {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(colour);
        return picture(name, img);
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Fills the display list and selects entry `row` (the selection rule draws it).
    void show(const QStringList& paths, int row = 0)
    {
        w->LstRight->list()->clear();
        for (const QString& p : paths)
            w->LstRight->list()->append(p);
        w->lblCount->setText(QString::number(w->LstRight->count()));
        w->LstRight->setCurrentRow(row);
        catalogue.controlStates().UpdateControlStates();
        QCoreApplication::processEvents();
    }
    vv::AppState& state() { return catalogue.state(); }
    vv::ImageEngine* view() { return catalogue.display().viewEngine(); }
    void click(const char* name) const { w->menus.action(QString::fromLatin1(name))->trigger(); }
    void answerSave(const QString& path, int filterIndex)
    {
        dialogAnswer.accepted = true;
        dialogAnswer.fileName = path;
        dialogAnswer.filterIndex = filterIndex;
    }
    // Shortcuts reach only the active window.
    static void activate(QWidget* window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
    }
    // Runs `inside` while a modal window opened by `open` is up; `close` ends it afterwards when
    // `inside` left it open. A watchdog closes it should a check go wrong.
    static void whileModal(const std::function<void()>& open, const std::function<void()>& inside,
                           const std::function<void()>& close)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            inside();
            close();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, close);
        watchdog.start(20000);
        open();
        EXPECT_TRUE(ran);
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace vvtest
