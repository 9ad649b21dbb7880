// The message-box seam: which window a box stands over.
#include "platform/Dialogs.h"

#include <QDialog>
#include <QMainWindow>
#include <gtest/gtest.h>

using namespace vv::platform;

TEST(MessageBoxParent, AWindowKeptOnTopTakesTheBoxWhileItIsUp)
{
    QMainWindow main;
    main.show();
    QDialog topmost(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    QDialog plain;
    plain.show();
    QWidget* child = new QWidget(&topmost);

    QList<QWidget*> seen;
    setMessageHandler([&](const MessageRequest& r) {
        seen << r.parent;
        return QMessageBox::Ok;
    });
    const struct {
        const char* when;
        bool topmostUp;
        QWidget* asked;
        QWidget* expected;
    } cases[] = {
        {"no window on top", false, &main, &main},
        {"no window on top, no parent asked", false, nullptr, nullptr},
        {"the progress window up", true, &main, &topmost},
        {"the progress window up, no parent asked", true, nullptr, &topmost},
        {"asked over a window inside it", true, child, child},
    };
    for (const auto& c : cases) {
        topmost.setVisible(c.topmostUp);
        seen.clear();
        messageBox(c.asked, {QStringLiteral("text")});
        EXPECT_EQ(seen, QList<QWidget*>{c.expected}) << c.when;
        EXPECT_EQ(messageBoxParent(c.asked), c.expected) << c.when;
    }
    setMessageHandler(nullptr);
}
