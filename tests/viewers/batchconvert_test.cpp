// Batch conversion: target names, the run over a list that holds every awkward case, stopping
// between files, and the command with its two windows.
#include "BatchConvert.h"
#include "Decode.h"
#include "Startup.h"
#include "ViewersFixture.h"
#include "frmConvert.h"
#include "platform/ModalRunner.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace vv;
using namespace vvtest;

namespace {

QByteArray digest(const QString& path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// Every file under a folder with its digest, so a run can be shown to change no source byte.
QMap<QString, QByteArray> digests(const QString& root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out.insert(p, digest(p));
    }
    return out;
}

// A folder nobody may write into: read-only permissions, and for root (whom those do not stop)
// the immutable flag. False when neither holds here.
bool makeReadOnly(const QString& folder)
{
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile probe(folder + QStringLiteral("/.probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return true;
    probe.close();
    probe.remove();
    return QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
}

void makeWritable(const QString& folder)
{
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool hardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString program(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                            : onPath;
}

// A small FAT file system in an image file, mounted with fusefat (as a camera card or a USB stick
// appears): one file answers every case of its name, each name with an inode number of its own.
// `why` says what is missing where this machine cannot mount one (no fusefat or mkfs.vfat, no
// FUSE device, no right to mount).
struct FatMount {
    QString point;
    QString why;
    bool mounted = false;

    explicit FatMount(const QString& under)
    {
        const QString mkfs = program(QStringLiteral("mkfs.vfat"));
        const QString fusefat = program(QStringLiteral("fusefat"));
        if (mkfs.isEmpty() || fusefat.isEmpty() || program(QStringLiteral("fusermount")).isEmpty()) {
            why = QStringLiteral("mkfs.vfat, fusefat or fusermount is not installed (dosfstools, fusefat)");
            return;
        }
        const QString image = under + QStringLiteral("/fat.img");
        point = under + QStringLiteral("/fat");
        QDir().mkpath(point);
        QFile img(image);
        if (!img.open(QIODevice::WriteOnly) || !img.resize(8 << 20)) {
            why = QStringLiteral("no room for the image");
            return;
        }
        img.close();
        QProcess mk;
        mk.start(mkfs, {image});
        if (!mk.waitForFinished(30000) || mk.exitCode() != 0) {
            why = QStringLiteral("mkfs.vfat failed: ") + QString::fromLocal8Bit(mk.readAllStandardError());
            return;
        }
        QProcess mount;
        mount.start(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, point});
        mount.waitForFinished(30000);
        // fusefat may end well without a mount (no FUSE device for this user): a mount point
        // lies on a device of its own.
        struct stat inside {}, outside {};
        mounted = ::stat(QFile::encodeName(point).constData(), &inside) == 0
                  && ::stat(QFile::encodeName(under).constData(), &outside) == 0 && inside.st_dev != outside.st_dev;
        if (!mounted)
            why = QStringLiteral("fusefat did not mount the image (no FUSE device for this user?)");
    }
    ~FatMount()
    {
        if (!mounted)
            return;
        const QString fusermount = program(QStringLiteral("fusermount"));
        if (QProcess::execute(fusermount, {QStringLiteral("-u"), point}) != 0)
            QProcess::execute(fusermount, {QStringLiteral("-u"), QStringLiteral("-z"), point});
    }
};

struct BatchTest : ViewersTest {
    int typeDialogShown = 0;
    std::function<void(frmConvertFileType&)> chooseType;
    QStringList readOnly;

    void SetUp() override
    {
        ViewersTest::SetUp();
        platform::ModalRunner<frmConvertFileType>::runner = [this](frmConvertFileType& d) {
            ++typeDialogShown;
            if (chooseType)
                chooseType(d);
        };
    }
    void TearDown() override
    {
        for (const QString& f : readOnly)
            makeWritable(f);
        platform::ModalRunner<frmConvertFileType>::runner = nullptr;
        ViewersTest::TearDown();
    }
    void choose(int option, bool convertFolder)
    {
        chooseType = [option, convertFolder](frmConvertFileType& d) {
            if (option >= 0)
                d.optFileType[option]->setChecked(true);
            d.chkAddConvertFolder->setChecked(convertFolder);
            d.cmdConvert->click();
        };
    }
    QStringList temporaries() const
    {
        QStringList out;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (!QRegularExpression(QStringLiteral("\\.(bmp|jpg|png|gif|txt|BMP)$")).match(p).hasMatch()
                && !QFileInfo(p).fileName().startsWith(QLatin1String("README")))
                out << p;
        }
        return out;
    }
};

} // namespace

TEST(BatchTargets, LastExtensionReplacedBesideOrInConvert)
{
    struct Case { const char* source; PictureFormat format; bool convert; const char* target; };
    const Case cases[] = {
        {"/pics/holiday.gif", PictureFormat::Bmp, false, "/pics/holiday.bmp"},
        {"/pics/holiday.gif", PictureFormat::Bmp, true, "/pics/convert/holiday.bmp"},
        {"/pics/my.best.photo.jpg", PictureFormat::Jpeg, false, "/pics/my.best.photo.jpg"},
        {"/pics/my.best.photo.png", PictureFormat::Jpeg, false, "/pics/my.best.photo.jpg"},
        {"/pics/README", PictureFormat::Bmp, false, "/pics/README.bmp"},
        {"/pics/Scan.TIFF", PictureFormat::Jpeg, true, "/pics/convert/Scan.jpg"},
        {"/pics/.hidden", PictureFormat::Bmp, false, "/pics/.hidden.bmp"},
        {"/a.dir/file", PictureFormat::Bmp, false, "/a.dir/file.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertTargetPath(QString::fromUtf8(c.source), c.format, c.convert), QString::fromUtf8(c.target)) << c.source;
    EXPECT_EQ(convertTargetPath(QStringLiteral("/pics/a.gif"), PictureFormat::Jpeg, false, QStringLiteral("/out")),
              QStringLiteral("/out/a.jpg"));
}

// A list with two names that meet in one target, several full stops, no dot, a missing file, a
// file that is not a picture, a picture in a read-only folder and a BMP that would be written over
// itself: everything else is converted, no source byte changes, the first of two sources that
// meet keeps its target, and the rest is named in one message.
TEST_F(BatchTest, AwkwardListConvertsWhatItCanAndSaysTheRestOnce)
{
    const QString gif = dir.filePath(QStringLiteral("photo.gif")); // 32 x 12
    ASSERT_TRUE(QFile::copy(QStringLiteral(VV_FIXTURES_DIR "/gif/bits4.gif"), gif));
    const QString png = picture(QStringLiteral("photo.png"), quadrants(30, 30), "PNG");
    const QString dots = picture(QStringLiteral("my.best.photo.png"), quadrants(24, 12), "PNG");
    const QString noDot = picture(QStringLiteral("README"), quadrants(16, 16), "PNG");
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QString notPicture = file(QStringLiteral("notes.png"), "these are words, not pixels");
    const QString self = picture(QStringLiteral("self.bmp"), quadrants(10, 10), "BMP");
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    const QString locked = picture(QStringLiteral("locked/inside.png"), quadrants(8, 8), "PNG");
    const bool isLocked = makeReadOnly(dir.filePath(QStringLiteral("locked")));
    readOnly << dir.filePath(QStringLiteral("locked"));

    show({gif, png, dots, noDot, missing, notPicture, self, locked});
    const QMap<QString, QByteArray> before = digests(dir.path());
    const int current = state().CurrentIndex;
    click("mnuEditRotate90"); // an edit of the shown picture never reaches the conversions
    choose(0, false);
    viewers.mnuFileBatchConvertImages_Click();

    EXPECT_EQ(typeDialogShown, 1);
    EXPECT_FALSE(viewers.convertFileName.get()->isVisible());
    const QImage fromGif(dir.filePath(QStringLiteral("photo.bmp")), "BMP");
    EXPECT_EQ(fromGif.size(), QSize(32, 12)) << "the first source that meets the target keeps it";
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("my.best.photo.bmp"))).size(), QSize(24, 12));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("README.bmp"))).size(), QSize(16, 16));
    EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("locked/inside.bmp"))), !isLocked);
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(digest(it.key()), it.value()) << "changed: " << it.key().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("notes.bmp"))));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();

    ASSERT_EQ(messages.size(), 1);
    const QString report = messages[0].text;
    for (const QString& named : {png, missing, notPicture, self})
        EXPECT_TRUE(report.contains(named)) << named.toStdString() << " not in " << report.toStdString();
    EXPECT_EQ(report.contains(locked), isLocked);
    for (const QString& converted : {gif, dots, noDot})
        EXPECT_FALSE(report.contains(converted + QStringLiteral(" - "))) << converted.toStdString();
    EXPECT_EQ(state().CurrentIndex, current);
    EXPECT_EQ(w->LstRight->listIndex(), 0);
    EXPECT_EQ(view()->edits().operations().size(), 1u);
}

// JPEG into the "convert" subfolder: made when missing, used as it is when there.
TEST_F(BatchTest, JpegIntoTheConvertFolder)
{
    const QString a = picture(QStringLiteral("a.png"), quadrants(20, 20), "PNG");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString b = picture(QStringLiteral("sub/b.bmp"), quadrants(12, 8), "BMP");
    QDir(dir.path()).mkpath(QStringLiteral("sub/convert"));
    show({a, b});
    choose(1, true);
    viewers.mnuFileBatchConvertImages_Click();
    EXPECT_EQ(measureFile(dir.filePath(QStringLiteral("convert/a.jpg"))).format, QByteArray("JPG"));
    EXPECT_EQ(measureFile(dir.filePath(QStringLiteral("sub/convert/b.jpg"))).width, 12);
    EXPECT_TRUE(messages.isEmpty());
}

// The list's files are compared as files: another name of a listed file (here a hard link, as a
// kernel FAT or SMB mount answers IMG_0001.jpg with IMG_0001.JPG) is never written over, and a
// file listed twice, by one name or by two, is converted once and named as listed twice. A file
// of another case that its folder holds as an entry of its own is not a file of the list.
TEST_F(BatchTest, EveryNameOfAListedFileIsThatFile)
{
    const QString card = picture(QStringLiteral("IMG_0001.JPG"), quadrants(40, 30), "JPG");
    const QString cardLink = dir.filePath(QStringLiteral("IMG_0001.jpg"));
    ASSERT_TRUE(hardLink(card, cardLink));
    const QString twice = picture(QStringLiteral("twice.png"), quadrants(20, 10), "PNG");
    const QString b = picture(QStringLiteral("b.png"), quadrants(12, 12), "PNG");
    const QString bLink = dir.filePath(QStringLiteral("b-link.png"));
    ASSERT_TRUE(hardLink(b, bLink));
    const QString upper = picture(QStringLiteral("D.JPG"), quadrants(16, 8), "JPG");
    const QString lower = file(QStringLiteral("D.jpg"), "not in the list: written over");
    const QByteArray cardBytes = fileBytes(card);

    ConvertSettings settings;
    settings.format = PictureFormat::Jpeg;
    settings.threads = 2;
    BatchConverter converter({card, twice, b, twice, bLink, upper}, settings);
    converter.run();

    const struct {
        int entry;
        ConvertOutcome outcome;
        int sameAs;
    } expected[] = {
        {0, ConvertOutcome::InTheList, -1},  {1, ConvertOutcome::Converted, -1},
        {2, ConvertOutcome::Converted, -1},  {3, ConvertOutcome::ListedTwice, 1},
        {4, ConvertOutcome::ListedTwice, 2}, {5, ConvertOutcome::Converted, -1},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(int(converter.entry(e.entry).outcome), int(e.outcome)) << "entry " << e.entry;
        EXPECT_EQ(converter.entry(e.entry).sameAs, e.sameAs) << "entry " << e.entry;
    }
    EXPECT_EQ(inodeOf(cardLink), inodeOf(card)) << "the other name of a listed file was written over";
    EXPECT_TRUE(fileBytes(card) == cardBytes) << "the listed file changed";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b-link.jpg"))));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("twice.jpg"))).size(), QSize(20, 10));
    EXPECT_EQ(QImage(lower).size(), QSize(16, 8));
    EXPECT_EQ(converter.convertedCount(), 3);

    EXPECT_EQ(converter.report(),
              QStringLiteral("These pictures were not converted:\n")
                  + card + QStringLiteral(" - its target ") + cardLink + QStringLiteral(" is a picture of the list")
                  + QStringLiteral("\n\nThese pictures are listed twice and were converted once:\n")
                  + twice + QStringLiteral(" - the same file as entry 2\n")
                  + bLink + QStringLiteral(" - the same file as entry 3, ") + b);
}

// The closing message of the command names a file listed twice as such, not as "not converted";
// a file listed twice whose first entry failed is named with the entry that was not converted.
TEST_F(BatchTest, TheClosingMessageNamesAFileListedTwice)
{
    const QString a = picture(QStringLiteral("a.png"), quadrants(8, 8), "PNG");
    const QString broken = file(QStringLiteral("broken.png"), "not a picture");
    show({a, broken, a, broken});
    choose(0, false);
    viewers.mnuFileBatchConvertImages_Click();
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("a.bmp"))).size(), QSize(8, 8));
    ASSERT_EQ(messages.size(), 1);
    const QString text = messages[0].text;
    const QString notConverted = text.section(QStringLiteral("\n\n"), 0, 0);
    const QString listedTwice = text.section(QStringLiteral("\n\n"), 1, 1);
    EXPECT_TRUE(notConverted.startsWith(QStringLiteral("These pictures were not converted:\n"))) << text.toStdString();
    EXPECT_FALSE(notConverted.contains(a)) << text.toStdString();
    EXPECT_TRUE(notConverted.contains(broken + QStringLiteral(" - the same file as entry 2, which was not converted")))
        << text.toStdString();
    EXPECT_EQ(listedTwice, QStringLiteral("These pictures are listed twice and were converted once:\n") + a
                               + QStringLiteral(" - the same file as entry 1"));
}

// On a FAT mount (a camera card) the names of one file differ only in case, and each has an
// inode number of its own: converting IMG_0001.JPG to JPEG would write IMG_0001.jpg, which is
// the picture itself; two sources whose targets differ only in case meet in one file; one file
// listed in two cases is converted once.
TEST_F(BatchTest, OnAFatMountNamesInAnotherCaseAreTheSameFile)
{
    FatMount fat(dir.path());
    if (!fat.mounted)
        GTEST_SKIP() << fat.why.toStdString();
    const QString card = fat.point + QStringLiteral("/IMG_0001.JPG");
    ASSERT_TRUE(quadrants(40, 30).save(card, "JPG"));
    const QString second = fat.point + QStringLiteral("/IMG_0002.PNG");
    ASSERT_TRUE(quadrants(24, 16).save(second, "PNG"));
    const QString secondOtherCase = fat.point + QStringLiteral("/img_0002.png");
    ASSERT_TRUE(QFileInfo::exists(secondOtherCase)) << "not a case-insensitive mount";
    const QByteArray cardBytes = fileBytes(card);

    ConvertSettings settings;
    settings.format = PictureFormat::Jpeg;
    settings.threads = 2;
    {
        BatchConverter converter({card, second, secondOtherCase}, settings);
        converter.run();
        EXPECT_EQ(int(converter.entry(0).outcome), int(ConvertOutcome::InTheList));
        EXPECT_EQ(int(converter.entry(1).outcome), int(ConvertOutcome::Converted));
        EXPECT_EQ(int(converter.entry(2).outcome), int(ConvertOutcome::ListedTwice));
        EXPECT_TRUE(converter.report().contains(QStringLiteral("listed twice"))) << converter.report().toStdString();
    }
    EXPECT_TRUE(fileBytes(card) == cardBytes) << "the picture on the card was written over";
    EXPECT_TRUE(QDir(fat.point).entryList(QDir::Files).contains(QStringLiteral("IMG_0001.JPG")))
        << QDir(fat.point).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QImage(fat.point + QStringLiteral("/IMG_0002.jpg")).size(), QSize(24, 16));

    const QString gif = fat.point + QStringLiteral("/photo.gif");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VV_FIXTURES_DIR "/gif/bits4.gif"), gif)); // 32 x 12
    const QString png = fat.point + QStringLiteral("/PHOTO.png");
    ASSERT_TRUE(quadrants(30, 30).save(png, "PNG"));
    settings.format = PictureFormat::Bmp;
    BatchConverter converter({gif, png}, settings);
    converter.run();
    EXPECT_EQ(int(converter.entry(0).outcome), int(ConvertOutcome::Converted));
    EXPECT_EQ(int(converter.entry(1).outcome), int(ConvertOutcome::SameTarget));
    EXPECT_EQ(QImage(fat.point + QStringLiteral("/photo.bmp"), "BMP").size(), QSize(32, 12))
        << "the first source that meets the target keeps it";
}

// Stopped between two commits, a run leaves exactly the entries before it, each whole, and no
// temporary file; the workers that ran ahead write nothing.
TEST_F(BatchTest, StoppingBetweenFilesLeavesOnlyWholeFiles)
{
    QStringList sources;
    for (int i = 0; i < 6; ++i)
        sources << picture(QStringLiteral("s%1.png").arg(i), quadrants(200 + i, 100), "PNG");
    {
        ConvertSettings settings;
        settings.threads = 3;
        BatchConverter converter(sources, settings);
        EXPECT_TRUE(converter.commit(0));
        EXPECT_TRUE(converter.commit(1));
        converter.stop();
        EXPECT_FALSE(converter.commit(2));
        EXPECT_EQ(converter.convertedCount(), 2);
        EXPECT_TRUE(converter.report().isEmpty()) << "stopped entries are not failures";
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("s%1.bmp").arg(i))), i < 2) << i;
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("s1.bmp"))).size(), QSize(201, 100));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();
}

// The workers draw on a decoding budget: with one smaller than any picture each runs alone and
// the run still ends; with the whole budget held elsewhere, a stop ends the waiting workers and
// nothing is written.
TEST_F(BatchTest, WorkersShareTheDecodingBudgetAndAStopEndsTheirWait)
{
    QStringList sources;
    for (int i = 0; i < 4; ++i)
        sources << picture(QStringLiteral("b%1.png").arg(i), quadrants(60 + i, 40), "PNG");
    DecodeBudget budget(1, 8);
    {
        ConvertSettings settings;
        settings.threads = 3;
        settings.budget = &budget;
        BatchConverter converter(sources, settings);
        converter.run();
        EXPECT_EQ(converter.convertedCount(), 4);
    }
    EXPECT_EQ(budget.bytesInUse(), 0);
    for (int i = 0; i < 4; ++i)
        QFile::remove(dir.filePath(QStringLiteral("b%1.bmp").arg(i)));

    // The last decode of the first run may still be kept, and a kept decode needs no room.
    clearDecodeCache();
    DecodeBudget::Share elsewhere = budget.acquire(1);
    {
        ConvertSettings settings;
        settings.threads = 3;
        settings.budget = &budget;
        BatchConverter converter(sources, settings);
        int asked = 0;
        EXPECT_FALSE(converter.commit(0, [&] { return budget.waiting() < 3 || ++asked < 3; }));
        EXPECT_EQ(converter.convertedCount(), 0);
    }
    EXPECT_EQ(budget.waiting(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b%1.bmp").arg(i)))) << i;
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(QLatin1Char(' ')).toStdString();
}

// Cancel, Convert with nothing chosen, and the close box convert nothing and show no progress
// window; Cancel clears the choice, the close box unloads the dialog; Ctrl+B on the hidden item
// does nothing at all.
TEST_F(BatchTest, NoTypeChosenConvertsNothing)
{
    show({picture(QStringLiteral("c.png"), quadrants(8, 8), "PNG")});
    chooseType = [](frmConvertFileType& d) {
        d.optFileType[1]->setChecked(true);
        d.cmdCancel->click();
        EXPECT_FALSE(d.optFileType[0]->isChecked());
        EXPECT_FALSE(d.optFileType[1]->isChecked());
    };
    viewers.mnuFileBatchConvertImages_Click();
    choose(-1, false);
    viewers.mnuFileBatchConvertImages_Click();
    chooseType = [](frmConvertFileType& d) {
        d.optFileType[0]->setChecked(true);
        d.reject(); // the close box
    };
    viewers.mnuFileBatchConvertImages_Click();
    EXPECT_FALSE(viewers.convertFileType.isLoaded());
    EXPECT_EQ(typeDialogShown, 3);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("c.bmp"))));
    EXPECT_FALSE(viewers.convertFileName.isLoaded() && viewers.convertFileName.get()->isVisible());

    QAction* item = w->menus.action(QStringLiteral("mnuFileBatchConvertImages"));
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    QApplication::setActiveWindow(w);
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
    settle();
    EXPECT_EQ(typeDialogShown, 3);
    // The same key path reaches a visible item: Ctrl+T asks where to save the thumbnail.
    QTest::keyClick(w, Qt::Key_T, Qt::ControlModifier);
    settle();
    EXPECT_EQ(dialogs.size(), 1);
}

// The program ending while a conversion runs (at one of its yields) stops it between two files:
// the entries before are converted whole, the rest leave nothing. The ending is for good, so the
// run happens in a child process of its own.
TEST_F(BatchTest, AnExitWhileItRunsStopsBetweenFiles)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QStringList sources;
            for (int i = 0; i < 5; ++i)
                sources << picture(QStringLiteral("e%1.png").arg(i), quadrants(300, 200), "PNG");
            show(sources);
            choose(0, false);
            const QString first = dir.filePath(QStringLiteral("e0.bmp"));
            // Checked at every yield: once the first file is there, the program ends.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (QFileInfo::exists(first))
                    catalogue.EndProcessNow();
            });
            watch.start(0);
            viewers.mnuFileBatchConvertImages_Click();
            int converted = 0;
            for (int i = 0; i < 5; ++i)
                converted += QFileInfo::exists(dir.filePath(QStringLiteral("e%1.bmp").arg(i)));
            const bool whole = QImage(first).size() == QSize(300, 200);
            std::fprintf(stderr, "converted %d, temporaries %d\n", converted, int(temporaries().size()));
            const int code = converted == 1 && whole && temporaries().isEmpty() && messages.isEmpty() ? 0 : 1;
            dir.remove(); // _Exit runs no destructors
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}
