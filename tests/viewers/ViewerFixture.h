#pragma once
// The main window with the browsing viewers installed, a display list of pictures made in the
// test, and message boxes answered by the test.
#include "BrowsingViewers.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vvtest {

struct ViewerTest : ::testing::Test {
    QTemporaryDir dir;
    vv::Dekora2* w = nullptr;
    QStringList messages;

    void SetUp() override
    {
        w = vv::Dekora2::instance();
        vv::installBrowsingViewers(w);
        w->show();
        QCoreApplication::processEvents(); // the main window's own first layout happens now, not inside a check
        w->LstRight->clear();
        w->lblCount->setText(QStringLiteral("0"));
        vv::UpdateControlStates();
        vv::platform::setMessageHandler([this](const vv::platform::MessageRequest& r) {
            messages << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { vv::platform::setMessageHandler(nullptr); }

    QString picture(const QString& name, const QImage& img)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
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
    void showList(const QStringList& paths, int row = 0)
    {
        for (const QString& p : paths)
            w->LstRight->addItem(p);
        w->lblCount->setText(QString::number(w->LstRight->count()));
        w->LstRight->setCurrentRow(row);
        vv::UpdateControlStates();
        QCoreApplication::processEvents();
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
