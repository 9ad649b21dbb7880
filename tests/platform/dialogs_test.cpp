// The message-box seam: which window a box stands over. The file-dialog seam: what the program's
// one shared dialog keeps between uses.
#include "platform/Dialogs.h"
#include "platform/FileDialog.h"

#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>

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

// A box is at least as wide as its title bar needs, so the window manager shows the title whole;
// a box whose text is wider than its title keeps its own width.
TEST(MessageBoxWidth, TheTitleFitsTheBox)
{
    const struct {
        const char* title;
        const char* text;
    } cases[] = {
        {"Error while trying to rotate image", "This type of file cannot be rotated!"},
        {"Vistrel-View", "A message much longer than its title, as most of the program's messages are."},
        {"A title far longer than the one line of text that the box holds under it", "Done."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        MessageRequest r(QString::fromLatin1(c.text), QMessageBox::Warning, QMessageBox::Ok, QString::fromLatin1(c.title));
        auto box = makeMessageBox(r);
        box->show();
        EXPECT_GE(box->width(), titleBarWidth(r.title));
        QMessageBox plain(r.icon, r.title, r.text, r.buttons);
        plain.show();
        EXPECT_GE(box->width(), plain.width());
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
    }
}

// Each user of the shared dialog sets what it needs and nothing is restored: a dialog that sets
// no filter index shows the one chosen last, one that sets an index keeps it even when cancelled,
// an index beyond a dialog's filters shows its first. The next dialog opens in the folder of the
// file chosen last, also when a full path was typed into the name box.
TEST(SharedFileDialog, FilterIndexAndFolderStayWithTheSharedDialog)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString start = tmp.path(), out = tmp.filePath(QStringLiteral("out")), gone = tmp.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir(start).mkdir(QStringLiteral("out")));
    ASSERT_TRUE(QDir(start).mkdir(QStringLiteral("gone")));
    sharedFileDialogState() = SharedFileDialogState(start);

    const QStringList two = {QStringLiteral("Bitmap Files (*.BMP)"), QStringLiteral("JPEG Format (*.JPG)")};
    const QStringList one = {QStringLiteral("Vistrel Viewer File List (*.LST)")};
    struct Step {
        const char* what;
        QStringList filters;
        int sets;          // the index the caller sets (0: none)
        FileDialogAnswer answer;
        int shown;         // the filter the dialog shows
        QString folder;    // the folder it opens in
    };
    const Step steps[] = {
        {"the first dialog shows the first filter", two, 0, {true, out + QStringLiteral("/a.jpg"), 2}, 1, start},
        {"the filter and the folder chosen last", two, 0, {}, 2, out},
        {"a cancelled dialog changes neither", two, 0, {}, 2, out},
        {"an index beyond one filter shows that one", one, 0, {}, 1, out},
        {"which leaves the index as it was", two, 0, {true, gone + QStringLiteral("/b.jpg"), 2}, 2, out},
        {"a folder that is gone opens the home folder", one, 0, {true, start + QStringLiteral("/x.lst"), 1}, 1, QDir::homePath()},
        {"a one-filter dialog confirmed leaves 1", two, 0, {true, out + QStringLiteral("/c.jpg"), 2}, 1, start},
        {"an index set by a dialog stays after a cancel", one, 1, {}, 1, out},
        {"so the next dialog shows it", two, 0, {}, 1, out},
        {"an index set beyond the filters shows the first", one, 3, {}, 1, out},
        {"and is kept for the next", two, 0, {}, 1, out},
    };
    int step = 0;
    FileDialogRequest seen;
    setFileDialogHandler([&](const FileDialogRequest& r) {
        seen = r;
        return steps[step].answer;
    });
    for (; step < int(std::size(steps)); ++step) {
        const Step& s = steps[step];
        SCOPED_TRACE(s.what);
        if (step == 5) {
            ASSERT_TRUE(QDir(gone).removeRecursively());
        }
        FileDialogRequest r;
        r.filters = s.filters;
        r.filterIndex = s.sets;
        const FileDialogAnswer a = showFileDialog(nullptr, r);
        EXPECT_EQ(a.accepted, s.answer.accepted);
        EXPECT_EQ(seen.shownFilter, s.shown);
        EXPECT_EQ(seen.folder, s.folder);
    }
    EXPECT_EQ(sharedFileDialogState().filterIndex(), 3);
    setFileDialogHandler(nullptr);
}
