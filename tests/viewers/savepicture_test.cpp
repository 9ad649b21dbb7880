// Save Image As and Save Thumbnail: proposed names, the JPEG settings, full-size pictures with
// their edits, and failures that write nothing.
#include "Clipboard.h"
#include "Decode.h"
#include "FileSizeLimit.h"
#include "JpegWriter.h"
#include "PictureFiles.h"
#include "SavePicture.h"
#include "ViewersFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vv;
using namespace vvtest;

namespace {

// One 6000 x 4000 JPEG for the suite: red, green / blue, yellow quadrants.
const QString& bigJpeg()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("big photo.jpg"));
        EXPECT_TRUE(saveJpeg(quadrants(6000, 4000), p, {60, 100, false}));
        return p;
    }();
    return path;
}

bool nearColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

// The quantisation tables of a JPEG file (DQT segments), in the order the file stores them.
QList<QList<int>> quantisationTables(const QByteArray& jpeg)
{
    QList<QList<int>> tables;
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        if (uchar(jpeg[at]) != 0xFF)
            break;
        const uchar marker = uchar(jpeg[at + 1]);
        const int length = uchar(jpeg[at + 2]) << 8 | uchar(jpeg[at + 3]);
        if (marker == 0xDB) {
            for (qsizetype p = at + 4; p + 65 <= at + 2 + length; p += 65) {
                QList<int> t;
                for (int i = 0; i < 64; ++i)
                    t << uchar(jpeg[p + 1 + i]);
                tables << t;
            }
        }
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return tables;
}

// The example tables of the JPEG standard (Annex K), in natural order, scaled for a quality as
// jpeglib does (5000 / q below 50, 200 - 2q from 50; values kept within 1..255), then put in the
// zig-zag order a file stores.
QList<int> expectedTable(const int (&base)[64], int quality)
{
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    QList<int> t;
    for (int i = 0; i < 64; ++i)
        t << std::clamp((base[zigzag[i]] * scale + 50) / 100, 1, 255);
    return t;
}

const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                              24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                              99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(SaveNames, ProposalsAndJpegTargets)
{
    struct Proposal { const char* current; const char* image; const char* thumbnail; };
    const Proposal proposals[] = {
        {"/pics/sunset.gif", "Sunset", "tbn_Sunset.BMP"},
        {"/pics/my.best.photo.jpg", "My.Best.Photo", "tbn_My.Best.Photo.BMP"},
        {"/pics/README", "Readme", "tbn_Readme.BMP"},
        {"/pics/scan.jpeg", "Scan", "tbn_Scan.BMP"},
        {"/pics/ padded .png", "Padded", "tbn_Padded.BMP"},
        // Letters whose case forms are longer than one letter keep their places.
        {"/pics/fußball größe.jpg", "Fußball Größe", "tbn_Fußball Größe.BMP"},
        {"/pics/İZMİR.jpg", "İzmir", "tbn_İzmir.BMP"},
    };
    for (const Proposal& p : proposals) {
        EXPECT_EQ(proposedImageName(QString::fromUtf8(p.current)), QString::fromUtf8(p.image)) << p.current;
        EXPECT_EQ(proposedThumbnailName(QString::fromUtf8(p.current)), QString::fromUtf8(p.thumbnail)) << p.current;
    }
    struct Target { const char* chosen; const char* written; };
    const Target targets[] = {
        {"/out/photo.JPG", "/out/photo.JPG"},
        {"/out/photo.jpg", "/out/photo.jpg"},   // any case counts as a JPEG name
        {"/out/photo.bmp", "/out/photo.JPG"},
        {"/out/photo.BMP", "/out/photo.JPG"},
        {"/out/a.b.png", "/out/a.b.JPG"},       // only the last extension goes
        {"/out/photo", "/out/photo.JPG"},
        {"/out/my.jpg.bmp", "/out/my.jpg.JPG"},
    };
    for (const Target& t : targets)
        EXPECT_EQ(jpegTargetName(QString::fromUtf8(t.chosen)), QString::fromUtf8(t.written)) << t.chosen;
}

// Whole numbers from 1 to 100 only; anything else is refused, naming the box.
TEST(SaveNames, JpegSettingsAreWholeNumbersFromOneToOneHundred)
{
    struct Case { const char* quality; const char* smoothing; int q; int s; const char* refusedBox; };
    const Case cases[] = {
        {"100", "100", 100, 100, nullptr},
        {" 75 ", "1", 75, 1, nullptr},
        {"1", "50", 1, 50, nullptr},
        {"0", "100", 0, 100, "JPG Save Quality"},
        {"101", "100", 0, 100, "JPG Save Quality"},
        {"", "100", 0, 100, "JPG Save Quality"},
        {"12.5", "100", 0, 100, "JPG Save Quality"},
        {"+5", "100", 0, 100, "JPG Save Quality"},
        {"high", "100", 0, 100, "JPG Save Quality"},
        {"90", "-3", 90, 0, "JPG Smoothing"},
        {"90", "7 7", 90, 0, "JPG Smoothing"},
    };
    for (const Case& c : cases) {
        PreferenceValues values;
        values.txtJPGQuality = QString::fromUtf8(c.quality);
        values.txtJPGSmoothing = QString::fromUtf8(c.smoothing);
        values.chkJPGOptimize = 1;
        values.optJPGDitherSaving = 2;
        const JpegSaveSettings s = jpegSaveSettings(values);
        if (c.refusedBox) {
            EXPECT_TRUE(s.refusal.contains(QString::fromLatin1(c.refusedBox))) << c.quality << "/" << c.smoothing;
            continue;
        }
        EXPECT_TRUE(s.refusal.isEmpty()) << c.quality << "/" << c.smoothing;
        EXPECT_EQ(s.options.quality, c.q);
        EXPECT_EQ(s.options.smoothing, c.s);
        EXPECT_TRUE(s.options.optimize);
        EXPECT_EQ(s.ditherMethod, 2);
    }
}

// A 6000 x 4000 JPEG turned once saves as 4000 x 6000, never at pane size, also after the
// window was resized; as BMP and as JPEG, with the dialogs the commands specify.
TEST_F(ViewersTest, ATurnedBigPictureSavesFullSizeAfterAResize)
{
    show({bigJpeg()});
    ASSERT_TRUE(view()->isReduced()) << "the view holds a pane-size decode";
    click("mnuEditRotate90");
    w->resize(w->width() + 200, w->height() + 100);
    settle();
    ASSERT_TRUE(view()->isReduced());

    const QString bmp = dir.filePath(QStringLiteral("turned.bmp"));
    answerSave(bmp, 1);
    click("mnuFileSaveImageAs");
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Save Image As"));
    EXPECT_EQ(dialogs[0].filters, QStringList({QStringLiteral("Bitmap Files (*.BMP)"), QStringLiteral("JPEG Format (*.JPG)")}));
    EXPECT_EQ(dialogs[0].defaultSuffix, QStringLiteral("BMP"));
    EXPECT_EQ(dialogs[0].fileName, QStringLiteral("Big Photo"));
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_TRUE(messages.isEmpty());
    const QImage saved(bmp, "BMP");
    ASSERT_EQ(saved.size(), QSize(4000, 6000));
    EXPECT_TRUE(nearColour(saved.pixel(3990, 10), qRgb(255, 0, 0))) << "red turned to the top-right";
    EXPECT_TRUE(nearColour(saved.pixel(10, 5990), qRgb(255, 255, 0)));

    const QString jpg = dir.filePath(QStringLiteral("turned.jpg"));
    answerSave(jpg, 2);
    click("mnuFileSaveImageAs");
    EXPECT_TRUE(messages.isEmpty());
    const ImageInfo info = measureFile(jpg);
    EXPECT_EQ(info.width, 4000);
    EXPECT_EQ(info.height, 6000);
    EXPECT_TRUE(view()->isReduced()) << "saving leaves the view's picture as it was";
}

// The quality box gives jpeglib's scaled tables; optimising makes a smaller file of the same
// pixels; the display dither method is back after a save that used another.
TEST_F(ViewersTest, JpegSaveSettingsReachTheFile)
{
    QImage noisy(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * x + y * 7) % 256, (x * y) % 256));
    show({picture(QStringLiteral("noisy.png"), noisy)});
    view()->setJpegDitherMethod(1);
    auto save = [&](const QString& name, const QString& quality, int optimise) {
        state().preferences.txtJPGQuality = quality;
        state().preferences.chkJPGOptimize = optimise;
        state().preferences.optJPGDitherSaving = 2;
        const QString path = dir.filePath(name);
        answerSave(path, 2);
        click("mnuFileSaveImageAs");
        return fileBytes(path);
    };
    for (int q : {1, 25, 50, 75, 90, 100}) {
        const QList<QList<int>> tables = quantisationTables(save(QStringLiteral("q%1.jpg").arg(q), QString::number(q), 0));
        ASSERT_EQ(tables.size(), 2) << q;
        EXPECT_EQ(tables[0], expectedTable(kLuminance, q)) << "quality " << q;
        EXPECT_EQ(tables[1], expectedTable(kChrominance, q)) << "quality " << q;
    }
    EXPECT_EQ(view()->JpegDitherMethod(), 1);

    const QByteArray plain = save(QStringLiteral("plain.jpg"), QStringLiteral("85"), 0);
    const QByteArray optimised = save(QStringLiteral("optimised.jpg"), QStringLiteral("85"), 1);
    EXPECT_LT(optimised.size(), plain.size());
    EXPECT_EQ(QImage::fromData(optimised), QImage::fromData(plain));
    EXPECT_TRUE(messages.isEmpty());
}

// Refusals and failures write nothing: a quality that is not a whole number from 1 to 100, a
// folder that is not there, a replaced name whose file the user keeps, a cancelled dialog.
TEST_F(ViewersTest, SavesThatCannotOrMayNotWriteLeaveNothing)
{
    show({picture(QStringLiteral("small.png"), quadrants(20, 10))});
    state().preferences.txtJPGQuality = QStringLiteral("high");
    answerSave(dir.filePath(QStringLiteral("refused.jpg")), 2);
    click("mnuFileSaveImageAs");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("\"JPG Save Quality\""))) << messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("refused.jpg"))));
    state().preferences.txtJPGQuality = QStringLiteral("100");

    const QString nowhere = dir.filePath(QStringLiteral("no such folder/out.bmp"));
    answerSave(nowhere, 1);
    click("mnuFileSaveImageAs");
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].text.contains(nowhere)) << messages[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no such folder"))));

    // "keep.bmp" chosen with the JPEG filter writes keep.JPG: an existing keep.JPG is asked about.
    const QString existing = file(QStringLiteral("keep.JPG"), "precious");
    answer = QMessageBox::No;
    answerSave(dir.filePath(QStringLiteral("keep.bmp")), 2);
    click("mnuFileSaveImageAs");
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].text.contains(existing));
    EXPECT_EQ(fileBytes(existing), QByteArray("precious"));
    answer = QMessageBox::Yes;
    click("mnuFileSaveImageAs");
    EXPECT_EQ(measureFile(existing).width, 20);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("keep.bmp"))));

    dialogAnswer = {};
    const QStringList before = leftovers(dir.path());
    click("mnuFileSaveImageAs");
    click("mnuFileSaveThumbnail");
    EXPECT_EQ(leftovers(dir.path()), before);
}

// The Save dialogs share one dialog with the list dialogs: Save Image As sets no filter index, so
// the filter chosen last is shown again; a one-filter dialog confirmed leaves 1. Each opens where
// the last file went, also when a full path was typed into the name box.
TEST_F(ViewersTest, SaveDialogsKeepTheSharedDialogsFolderAndFilter)
{
    vv::platform::sharedFileDialogState() = vv::platform::SharedFileDialogState(dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out"));
    show({picture(QStringLiteral("pic.png"), quadrants(20, 10))});

    answerSave(out + QStringLiteral("/first.jpg"), 2);
    click("mnuFileSaveImageAs");
    dialogAnswer = {};
    click("mnuFileSaveImageAs");
    answerSave(out + QStringLiteral("/tbn_pic.BMP"), 1);
    click("mnuFileSaveThumbnail");
    dialogAnswer = {};
    click("mnuFileSaveImageAs");
    answerSave(dir.filePath(QStringLiteral("second.jpg")), 2);
    click("mnuFileSaveImageAs");
    dialogAnswer = {};
    click("mnuFileSaveAs"); // the user list's Save As, one filter, cancelled
    click("mnuFileSaveImageAs");

    const struct {
        int shown;
        QString folder;
    } expected[] = {{1, dir.path()}, {2, out}, {1, out}, {1, out}, {1, out}, {1, dir.path()}, {2, dir.path()}};
    ASSERT_EQ(dialogs.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < dialogs.size(); ++i) {
        EXPECT_EQ(dialogs[i].filterIndex, 0) << i;
        EXPECT_EQ(dialogs[i].shownFilter, expected[i].shown) << i;
        EXPECT_EQ(dialogs[i].folder, expected[i].folder) << i;
    }
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/first.jpg")));
    EXPECT_TRUE(messages.isEmpty());
}

// The disk fills while a picture is written over an older one: the old file stays whole, no
// temporary file is left, and the reason is the system's (a BMP used to say "Unknown error", a
// small JPEG used to be cut short and reported saved). Limits cut the header, the rows, the end.
TEST(PictureFiles, AFullDiskKeepsTheOldPictureAndGivesTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = quadrants(300, 200);
    const struct {
        PictureFormat format;
        const char* name;
        qint64 limit;
    } cases[] = {
        {PictureFormat::Bmp, "old.bmp", 0},   {PictureFormat::Bmp, "old.bmp", 30},
        {PictureFormat::Bmp, "old.bmp", 4000}, {PictureFormat::Bmp, "old.bmp", 180000},
        {PictureFormat::Jpeg, "old.jpg", 0},  {PictureFormat::Jpeg, "old.jpg", 300},
        {PictureFormat::Jpeg, "old.jpg", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(c.limit));
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile::remove(path);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the older picture");
        }
        const LimitedRun run = runWithFileSizeLimit(c.limit, [&](QString& reason) {
            return writePicture(picture, path, c.format, JpegSaveOptions{100, 100, false}, &reason);
        });
        ASSERT_TRUE(run.ranToEnd);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.text, fileTooLargeReason());
        EXPECT_EQ(fileBytes(path), QByteArray("the older picture"));
        EXPECT_EQ(namesIn(dir.path()), QStringList{QString::fromLatin1(c.name)});
        QFile::remove(path);
    }
    // The same pictures are whole without the limit (they are larger than every cut above).
    for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Jpeg}) {
        const QString path = dir.filePath(QStringLiteral("whole"));
        QString reason;
        ASSERT_TRUE(writePicture(picture, path, format, JpegSaveOptions{100, 100, false}, &reason)) << reason.toStdString();
        EXPECT_GT(QFileInfo(path).size(), 1000);
        EXPECT_EQ(decodeFile(path, {}).image.size(), picture.size());
    }
}

// Thumbnails are n x n, flat or raised, made from the full picture with its edits; afterwards
// the engine's thumbnail size and appearance are 0.
TEST_F(ViewersTest, ThumbnailsAreSquareOfTheChosenSize)
{
    show({picture(QStringLiteral("wide shot.png"), quadrants(300, 100))});
    click("mnuEditRotate90");
    struct Case { int size; int style; };
    for (const Case c : {Case{50, 0}, Case{150, 1}, Case{200, 0}}) {
        state().preferences.sldThumbNailSize = c.size;
        state().preferences.chkThumbNailStyle = c.style;
        const QString path = dir.filePath(QStringLiteral("tbn_%1.BMP").arg(c.size));
        answerSave(path, 1);
        click("mnuFileSaveThumbnail");
        const QImage thumb(path, "BMP");
        ASSERT_EQ(thumb.size(), QSize(c.size, c.size)) << c.size;
        EXPECT_EQ(thumb.pixel(0, 0) == qRgb(255, 255, 255), c.style == 1) << "raised frame, size " << c.size;
        // The turned picture stands upright in the cell: red at the top right of its column.
        EXPECT_TRUE(nearColour(thumb.pixel(c.size / 2 + c.size / 12, c.size / 8), qRgb(255, 0, 0))) << c.size;
        EXPECT_EQ(view()->ThumbnailSize(), 0);
        EXPECT_EQ(view()->Appearance(), 0);
    }
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Save Thumbnail Of Current Image"));
    EXPECT_EQ(dialogs[0].filters, QStringList({QStringLiteral("Bitmap Files (*.BMP)")}));
    EXPECT_EQ(dialogs[0].fileName, QStringLiteral("tbn_Wide Shot.BMP"));
    EXPECT_TRUE(messages.isEmpty());
}

// A 6000 x 4000 JPEG turned once and saved over its own file three times is turned once: the
// written picture is the new starting point, so the pane, a resize and every other use of the
// whole picture (the zoom viewer, Save Thumbnail, the wallpaper) agree with the file.
TEST_F(ViewersTest, ATurnedPictureSavedOverItsFileThreeTimesIsTurnedOnce)
{
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QFile::copy(bigJpeg(), path));
    show({path});
    ASSERT_TRUE(view()->isReduced());
    click("mnuEditRotate90");
    auto portraitInPane = [&] {
        const QImage pane = w->Picture1->image1Picture();
        return pane.height() > pane.width() && nearColour(pane.pixel(pane.width() - 2, 1), qRgb(255, 0, 0));
    };
    for (int save = 1; save <= 3; ++save) {
        answerSave(path, 2);
        click("mnuFileSaveImageAs");
        ASSERT_TRUE(messages.isEmpty()) << messages.value(0).text.toStdString();
        const Decoded file = decodeFile(path, DecodeRequest{QSize(400, 600), {}});
        ASSERT_EQ(file.info.width, 4000) << "save " << save;
        ASSERT_EQ(file.info.height, 6000) << "save " << save;
        EXPECT_TRUE(nearColour(file.image.pixel(file.image.width() - 2, 1), qRgb(255, 0, 0))) << "save " << save;
        EXPECT_TRUE(portraitInPane()) << "save " << save;
        EXPECT_FALSE(view()->hasEdits()) << "save " << save;
    }
    w->resize(w->width() + 120, w->height() + 60);
    settle();
    EXPECT_TRUE(portraitInPane()) << "after a resize";
    const QImage whole = view()->editedFullPicture();
    ASSERT_EQ(whole.size(), QSize(4000, 6000));
    EXPECT_TRUE(nearColour(whole.pixel(3990, 10), qRgb(255, 0, 0)));

    const QString thumbnail = dir.filePath(QStringLiteral("tbn_photo.BMP"));
    answerSave(thumbnail, 1);
    click("mnuFileSaveThumbnail");
    const QImage thumb(thumbnail, "BMP");
    ASSERT_EQ(thumb.size(), QSize(100, 100));
    EXPECT_TRUE(nearColour(thumb.pixel(60, 10), qRgb(255, 0, 0))) << "upright, red at the top right";

    catalogue.clipboard().CopyPictureToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(4000, 6000));
    EXPECT_TRUE(nearColour(copied.pixel(3990, 10), qRgb(255, 0, 0)));
}

// A BMP turned and saved over itself keeps its size, and on FAT or SMB its time may not move:
// the pictures the view prepared of it are dropped all the same, so showing it again shows the
// file as written, and a resize does not turn it a second time.
TEST_F(ViewersTest, ASavedOverBmpIsPreparedAfreshThoughItsSizeAndTimeStay)
{
    for (const bool coarseTime : {false, true}) {
        const QString name = coarseTime ? QStringLiteral("coarse.bmp") : QStringLiteral("fine.bmp");
        const QString a = picture(name, quadrants(600, 400), "BMP");
        const QString b = picture(QStringLiteral("other.png"), 40, 40, Qt::green);
        show({a, b}, 1); // a is prepared ahead as b's neighbour
        w->LstRight->setCurrentRow(0);
        ASSERT_EQ(state().CurrentFile, a);
        click("mnuEditRotate90");
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &before), 0);
        answerSave(a, 1);
        click("mnuFileSaveImageAs");
        ASSERT_TRUE(messages.isEmpty());
        ASSERT_EQ(QFileInfo(a).size(), qint64(before.st_size)) << "a turned BMP keeps its size";
        if (coarseTime) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0), 0);
        }
        const std::string what = coarseTime ? "coarse time" : "fine time";

        w->LstRight->setCurrentRow(1);
        w->LstRight->setCurrentRow(0);
        // The pane may hold a reduced decode: the picture is the file as written, turned once.
        const QImage pane = w->Picture1->image1Picture();
        ASSERT_NEAR(pane.width() * 3, pane.height() * 2, 3) << what;
        EXPECT_TRUE(nearColour(pane.pixel(pane.width() - 1, 0), qRgb(255, 0, 0))) << what;

        click("mnuEditRotate90");
        answerSave(a, 1);
        click("mnuFileSaveImageAs"); // turned twice now: upside down
        w->resize(w->width() + 100, w->height() + 50);
        settle();
        const QImage resized = w->Picture1->image1Picture();
        EXPECT_NEAR(resized.width() * 2, resized.height() * 3, 3) << what;
        EXPECT_TRUE(nearColour(resized.pixel(resized.width() - 1, resized.height() - 1), qRgb(255, 0, 0))) << what;
        EXPECT_EQ(QImage(a, "BMP").pixel(599, 399), qRgb(255, 0, 0)) << what;
        w->resize(w->width() - 100, w->height() - 50);
        settle();
    }
}
