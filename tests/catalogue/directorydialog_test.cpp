// The directory dialog driven by the test: folders, drives, quick folders, file types, preview,
// OK and Cancel; and the drive list read from a mount table.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "DirectoryDialog.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "platform/Dialogs.h"
#include "platform/Drives.h"
#include "preferences/PreferenceValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vv;
using platform::Drive;

// Lets gtest print a QString as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Each test gets a new catalogue and temporary folder; d is the dialog held by the catalogue's
// search.
struct DialogTest : ::testing::Test {
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
    QTemporaryDir tmp;
    // Members are set up in declaration order, so catalogue exists before its dialog is fetched.
    SelectPictureDirectoryForm* d = catalogue.search().directoryDialog();
    // Counts message boxes the dialog asks for; the handler answers Ok without showing one.
    int messages = 0;

    void SetUp() override
    {
        platform::setMessageHandler([this](const platform::MessageRequest&) {
            ++messages;
            return QMessageBox::Ok;
        });
        // Mixed-case names test the case-blind sort, ".secret" tests that hidden folders are left
        // out, and alpha/inner gives a folder to descend into.
        for (const char* sub : {"Beta", "alpha", "Gamma", ".secret", "alpha/inner"})
            QDir(tmp.path()).mkpath(QString::fromLatin1(sub));
        // Picture extensions in mixed case, one file that is not a picture, and one hidden
        // picture.
        for (const char* f : {"one.jpg", "two.JPEG", "three.bmp", "four.tiff", "notes.txt", ".hidden.png"})
            touch(QString::fromLatin1(f));
        // A failed ASSERT in SetUp skips the test body.
        ASSERT_TRUE(d->Dir1->setPath(tmp.path()));
    }
    void TearDown() override
    {
        platform::setMessageHandler(nullptr);
    }
    // rel may name a subfolder path such as "alpha/inner".
    QString path(const QString& rel) const { return tmp.path() + QLatin1Char('/') + rel; }
    // Creates an empty file; its ASSERT only leaves touch, not the test.
    void touch(const QString& rel) const
    {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList fileBox() const
    {
        QStringList out;
        for (int i = 0; i < d->File1->count(); ++i)
            out << d->File1->item(i)->text();
        return out;
    }
    // Full paths of the subfolder entries only, in the box's order.
    QStringList subfolders() const
    {
        QStringList out;
        for (int i = 0; i < d->Dir1->listCount(); ++i)
            out << d->Dir1->listPath(i);
        return out;
    }
    // Sends a key press with no release; the space key carries the text " ".
    void pressKey(QWidget* w, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(w, &press);
    }
};

} // namespace

TEST_F(DialogTest, CaptionsAsDesigned)
{
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Morvane-Software Vistrel-View - Select File Directory"));
    EXPECT_EQ(d->cmdFolder[0]->text(), QStringLiteral("Desktop"));
    EXPECT_EQ(d->cmdFolder[1]->text(), QStringLiteral("My Documents"));
    EXPECT_EQ(d->cmdFolder[2]->text(), QStringLiteral("Favorites"));
    EXPECT_EQ(d->chkSearchSubs->text(), QStringLiteral("&Search Sub Folders"));
    EXPECT_EQ(d->cmdOK->text(), QStringLiteral("&Ok"));
    // OK is the default button, so Enter accepts the dialog.
    EXPECT_TRUE(d->cmdOK->isDefault());
    EXPECT_EQ(d->cmdCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(d->cmdSelectFileTypes->text(), QStringLiteral("Display 'Select File &Types Options'"));
    EXPECT_EQ(d->lblInfo->text(), QStringLiteral("Please select picture directory - File list and thumbnail are for preview only!!!!"));
    EXPECT_EQ(d->imgThumbNail->size(), QSize(150, 150));
    EXPECT_EQ(d->Dir1->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(d->File1->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x00));
    // The dialog has neither a close button nor minimise and maximise buttons.
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMinMaxButtonsHint);
    QStringList labels;
    for (QLabel* l : d->findChildren<QLabel*>())
        labels << l->text();
    for (const char* t : {"&Directory", "Dri&ve", "&Filename", "File Size:", "Image Width:", "Image Height:", "Image Colors:"})
        EXPECT_TRUE(labels.contains(QString::fromLatin1(t))) << t;
}

TEST_F(DialogTest, FolderBoxListsSubfoldersAndFollowsTheOpenFolder)
{
    // Hidden folders are left out; names sort without regard to case.
    EXPECT_EQ(subfolders(), QStringList({path("alpha"), path("Beta"), path("Gamma")}));
    // Right after setPath the highlight is the open folder, and ChosenDirectory and the file box
    // already follow it without OK.
    EXPECT_EQ(d->Dir1->highlightedPath(), tmp.path());
    EXPECT_EQ(state.ChosenDirectory, tmp.path());
    EXPECT_EQ(d->File1->path(), tmp.path());

    // Highlighting alone opens nothing; the space bar opens the highlighted folder.
    d->Dir1->highlight(0);
    EXPECT_EQ(d->Dir1->highlightedPath(), path("alpha"));
    EXPECT_EQ(d->Dir1->path(), tmp.path());
    pressKey(d->Dir1, Qt::Key_Space);
    EXPECT_EQ(d->Dir1->path(), path("alpha"));
    EXPECT_EQ(state.ChosenDirectory, path("alpha"));
    EXPECT_EQ(d->File1->path(), path("alpha"));
    EXPECT_EQ(subfolders(), QStringList{path("alpha/inner")});

    // Leaving the box for another control opens the highlight; leaving the window does not.
    d->Dir1->highlight(0);
    // Focus lost to another window is ignored; focus lost by a mouse click opens the highlighted
    // folder.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(d->Dir1, &away);
    EXPECT_EQ(d->Dir1->path(), path("alpha"));
    QFocusEvent click(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(d->Dir1, &click);
    // Inside alpha the only subfolder is inner, so highlight(0) chose it and the click opens it.
    EXPECT_EQ(d->Dir1->path(), path("alpha/inner"));

    // A parent above the open folder can be highlighted and opened too.
    d->Dir1->setCurrentRow(d->Dir1->count() - 2);
    EXPECT_EQ(d->Dir1->highlightedPath(), path("alpha"));
    d->Dir1->openHighlighted();
    EXPECT_EQ(d->Dir1->path(), path("alpha"));

    // A folder that cannot be read leaves the box where it was.
    EXPECT_FALSE(d->Dir1->setPath(path("missing")));
    EXPECT_EQ(d->Dir1->path(), path("alpha"));
}

TEST_F(DialogTest, OkAndCancelWriteTheChosenFolder)
{
    d->cmdOK_Click();
    // OK stores the folder with a trailing slash.
    EXPECT_EQ(state.ChosenDirectory, tmp.path() + QLatin1Char('/'));
    ASSERT_TRUE(d->Dir1->setPath(QStringLiteral("/")));
    // setPath itself writes ChosenDirectory; "/" already ends in a slash, so OK leaves it as it
    // is.
    EXPECT_EQ(state.ChosenDirectory, QStringLiteral("/"));
    d->cmdOK_Click();
    EXPECT_EQ(state.ChosenDirectory, QStringLiteral("/"));
    d->cmdCancel_Click();
    // Cancel empties the chosen folder.
    EXPECT_EQ(state.ChosenDirectory, QString());

    // The real modal loop: shown, answered, hidden.
    SelectPictureDirectoryForm::setModalRunner(nullptr);
    ASSERT_TRUE(d->Dir1->setPath(tmp.path()));
    // The zero-delay timer fires once the modal loop is running; using d as context drops it if d
    // is gone.
    QTimer::singleShot(0, d, [this] {
        EXPECT_TRUE(d->isVisible());
        d->cmdOK->click();
    });
    d->showModal();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(state.ChosenDirectory, tmp.path() + QLatin1Char('/'));
    // Escape answers the dialog as Cancel.
    QTimer::singleShot(0, d, [this] { pressKey(d, Qt::Key_Escape); });
    d->showModal();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(state.ChosenDirectory, QString());
}

TEST_F(DialogTest, FileBoxShowsTheEnabledTypes)
{
    // Sorted without regard to case; notes.txt and the hidden picture are left out under the
    // default types.
    EXPECT_EQ(fileBox(), QStringList({"four.tiff", "one.jpg", "three.bmp", "two.JPEG"}));

    // The options dialog changes the types; the box follows when it closes.
    int pages = -1;
    // Registered in place of the options dialog: records the page asked for and enables JPG alone.
    commands.add(command::ShowPreferences, [&](int page) {
        pages = page;
        PreferenceValues& p = state.preferences;
        // File types are numbered from 1 up to kFileTypeCount.
        for (int i = 1; i <= kFileTypeCount; ++i)
            p.chkFileType[i] = PreferenceValues::fileTypeName(i) == QLatin1String("JPG") ? 1 : 0;
    });
    d->cmdSelectFileTypes->click();
    EXPECT_EQ(pages, 0);
    // The JPG type matches both .jpg and .JPEG.
    EXPECT_EQ(fileBox(), QStringList({"one.jpg", "two.JPEG"}));

    // Each showing builds the pattern afresh.
    state.preferences.reset();
    // Form_Activate rebuilds the pattern from the reset preferences, bringing back all four files.
    d->Form_Activate();
    EXPECT_EQ(fileBox().size(), 4);

    // Without an options dialog the button does nothing.
    commands.remove(command::ShowPreferences);
    // With no ShowPreferences command the click changes nothing.
    d->cmdSelectFileTypes->click();
    EXPECT_EQ(fileBox().size(), 4);
}

TEST_F(DialogTest, DriveBoxStartsWithTheRootAndReturnsSilently)
{
    ASSERT_GE(d->Drive1->count(), 1);
    EXPECT_EQ(d->Drive1->itemData(0).toString(), QStringLiteral("/"));
    // A drive that cannot be opened sends the box back to the open folder's drive.
    const QString before = d->Drive1->currentData().toString();
    // An entry that cannot be opened, added to the box by hand.
    d->Drive1->addItem(QStringLiteral("/no/such/mount"), QStringLiteral("/no/such/mount"));
    d->Drive1->setCurrentIndex(d->Drive1->count() - 1);
    d->Drive1_Change();
    EXPECT_EQ(d->Drive1->currentData().toString(), before);
    EXPECT_EQ(d->Dir1->path(), tmp.path());
    // The failed drive is not reported in a message box.
    EXPECT_EQ(messages, 0);
    // The root drive opens "/".
    d->Drive1->setCurrentIndex(0);
    d->Drive1_Change();
    EXPECT_EQ(d->Dir1->path(), QStringLiteral("/"));
}

TEST_F(DialogTest, QuickFolderButtons)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(desktop.isEmpty());
    // The desktop folder is deleted later in this test, so this check must pass first.
    ASSERT_TRUE(desktop.startsWith(QDir::homePath())) << "tests must not touch the user's own folders";
    for (const QString& p : {desktop, documents, pictures})
        QDir().mkpath(p);
    d->cmdFolder[0]->click();
    EXPECT_EQ(d->Dir1->path(), desktop);
    d->cmdFolder[1]->click();
    // The button labelled "My Documents" opens Documents, and "Favorites" opens Pictures.
    EXPECT_EQ(d->Dir1->path(), documents);
    d->cmdFolder[2]->click();
    EXPECT_EQ(d->Dir1->path(), pictures);
    // A missing folder leaves the dialog where it was.
    ASSERT_TRUE(QDir(desktop).removeRecursively());
    d->cmdFolder[0]->click();
    EXPECT_EQ(d->Dir1->path(), pictures);
    // An index past the three buttons is ignored.
    d->cmdFolder_Click(7);
    EXPECT_EQ(d->Dir1->path(), pictures);
}

TEST_F(DialogTest, PreviewThroughTheProbeInstance)
{
    auto save = [&](const QString& name, QImage img) { ASSERT_TRUE(img.save(path(name), "BMP")); };
    QImage rgb(300, 200, QImage::Format_RGB32);
    rgb.fill(Qt::darkGreen);
    save(QStringLiteral("true.bmp"), rgb);
    QImage idx(40, 30, QImage::Format_Indexed8);
    idx.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        idx.setColor(i, qRgb(i, i, 255 - i));
    idx.fill(7);
    save(QStringLiteral("idx.bmp"), idx);
    QImage mono(17, 9, QImage::Format_Mono);
    mono.fill(1);
    save(QStringLiteral("mono.bmp"), mono);
    QFile bad(path(QStringLiteral("bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Starts like a bitmap but is not one, so its sizes and colours read "Unknown".
    bad.write("BM this is not a bitmap at all");
    bad.close();
    // Refreshes the file box so it lists the files written after SetUp.
    d->File1->refresh();

    ImageEngine* view = catalogue.engineWindow().Picture1;
    // Emptied so the test can later show the preview never loaded into the main view.
    view->setFileName(QString());
    // A default locale with digit grouping, matching how the size label is written.
    QLocale grouped;
    grouped.setNumberOptions(QLocale::DefaultNumberOptions);

    struct Case {
        const char* name;
        const char* width;
        const char* height;
        const char* colors;
    };
    const Case cases[] = {
        {"true.bmp", "300", "200", "16.7 Million (24-bit)"},
        {"idx.bmp", "40", "30", "256"},
        {"mono.bmp", "17", "9", "2"},
        {"bad.bmp", "Unknown", "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QList<QListWidgetItem*> items = d->File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << c.name;
        d->File1->clearSelection();
        // Selecting an item runs the preview, as a click would.
        items.first()->setSelected(true); // as a click does
        // Labels 1 to 4 hold file size, width, height and colours.
        EXPECT_EQ(d->lblFileInfo[1]->text(), grouped.toString(QFileInfo(path(name)).size())) << c.name;
        EXPECT_EQ(d->lblFileInfo[2]->text(), QString::fromLatin1(c.width)) << c.name;
        EXPECT_EQ(d->lblFileInfo[3]->text(), QString::fromLatin1(c.height)) << c.name;
        EXPECT_EQ(d->lblFileInfo[4]->text(), QString::fromLatin1(c.colors)) << c.name;
        EXPECT_EQ(catalogue.engineWindow().Probe->FileName(), path(name)) << c.name;
    }
    // The last case, bad.bmp, has no size, so the shared width is 0.
    EXPECT_EQ(state.ImageWidth, 0); // the shared values describe the last preview
    // The thumbnail of the true-colour picture fits 150 pixels.
    d->ShowFilePreview(QStringLiteral("true.bmp"));
    ASSERT_FALSE(d->imgThumbNail->pixmap().isNull());
    // The 300-pixel-wide picture is scaled to 150 pixels wide.
    EXPECT_EQ(d->imgThumbNail->pixmap().width(), 150);
    EXPECT_EQ(state.ImageWidth, 300);
    EXPECT_EQ(state.ImageHeight, 200);
    EXPECT_EQ(state.ColorDepth, 24.0f);
    // The main view's picture is never touched.
    EXPECT_TRUE(view->FileName().isEmpty());

    // A file that went away: the engine is emptied, the labels keep their values.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("true.bmp"))));
    // Previewing the removed file empties the probe but keeps the labels.
    d->ShowFilePreview(QStringLiteral("true.bmp"));
    EXPECT_TRUE(catalogue.engineWindow().Probe->FileName().isEmpty());
    EXPECT_EQ(d->lblFileInfo[2]->text(), QStringLiteral("300"));

    // Opening another folder clears the preview.
    ASSERT_TRUE(d->Dir1->setPath(path(QStringLiteral("alpha"))));
    // Opening alpha clears the thumbnail and all four labels.
    EXPECT_TRUE(d->imgThumbNail->pixmap().isNull());
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(d->lblFileInfo[i]->text(), QString()) << i;
}

TEST(Drives, MountTableRules)
{
    // Lines in the /proc/self/mountinfo layout: mount fields, then " - ", then file system type
    // and source.
    const QByteArray table =
        "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "23 1 0:22 / /sys rw shared:7 - sysfs sysfs rw\n"
        "29 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "30 29 8:3 / /home rw shared:2 - ext4 /dev/sda3 rw\n"
        "31 29 0:25 / /tmp rw - tmpfs tmpfs rw\n"
        "32 29 7:1 / /snap/core/123 ro shared:3 - squashfs /dev/loop1 ro\n"
        "33 29 8:17 / /media/u/My\\040Stick rw shared:4 - vfat /dev/sdb1 rw\n"
        "34 29 0:40 / /mnt/net rw - nfs4 server:/export rw\n"
        "35 29 0:41 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
        "36 29 0:42 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "37 29 8:33 / /run/media/u/DISK rw - ext4 /dev/sdc1 rw\n"
        "38 29 0:43 / /mnt/share rw master:5 shared:6 - cifs //host/share rw\n"
        "39 22 0:44 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw\n"
        "40 29 8:3 / /home rw shared:2 - ext4 /dev/sda4 rw\n"
        "garbage line\n"
        "41 29 8:5 /x /dev/shm rw - ext4 /dev/sda5 rw\n";
    const QList<Drive> list = platform::drivesFromMountInfo(table, false);
    QStringList points;
    for (const Drive& d : list)
        points << d.mountPoint;
    // Path order rather than table order: /mnt/share comes before /run/media/u/DISK though listed
    // after it. "\040" becomes a space, /home appears once, and proc, sysfs, tmpfs, squashfs,
    // overlay, binfmt_misc, /dev/shm and the garbage line are all dropped.
    EXPECT_EQ(points, QStringList({"/", "/home", "/media/u/My Stick", "/mnt/net", "/mnt/share", "/run/media/u/DISK"}));
    EXPECT_EQ(list[1].source, QStringLiteral("/dev/sda4")) << "the last mount on a point is the one that shows";

    // "/" is there even when the table does not name it (or cannot be read).
    const QList<Drive> none = platform::drivesFromMountInfo(QByteArray());
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].mountPoint, QStringLiteral("/"));

    EXPECT_EQ(platform::driveOf(QStringLiteral("/home/u/pics"), list), QStringLiteral("/home"));
    EXPECT_EQ(platform::driveOf(QStringLiteral("/home"), list), QStringLiteral("/home"));
    // "/homework" only begins with the text "/home" and is not inside it, so it falls back to "/".
    EXPECT_EQ(platform::driveOf(QStringLiteral("/homework"), list), QStringLiteral("/"));
    EXPECT_EQ(platform::driveOf(QStringLiteral("/media/u/My Stick/DCIM"), list), QStringLiteral("/media/u/My Stick"));

    // This machine's own table gives "/" first.
    const QList<Drive> real = platform::drives();
    ASSERT_FALSE(real.isEmpty());
    EXPECT_EQ(real[0].mountPoint, QStringLiteral("/"));
}
