#include "Decode.h"
#include "DecodeBudget.h"
#include "FirstPartAhead.h"
#include "ImageEngine.h"
#include "PixelOps.h"
#include "ExifOrientation.h"
#include "Fixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vv;
using vv::test::withOrientation;

namespace {

// A 4 x 2 picture: red, green, blue, white on top; black, grey, yellow, cyan below.
QImage quad()
{
    QImage img(4, 2, QImage::Format_RGB32);
    const QRgb px[2][4] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)},
                           {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(255, 255, 0), qRgb(0, 255, 255)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, px[y][x]);
    return img;
}

// 2000 x 1000: the top-left quarter red, the rest blue. Turned clockwise, red is top-right.
QImage redCorner()
{
    QImage img(2000, 1000, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter(&img).fillRect(0, 0, 1000, 500, Qt::red);
    return img;
}

// Sets a file's modification time, as a file system with coarse times leaves it after a write.
bool setModified(const QString& path, qint64 nanoseconds)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct EngineTest : ::testing::Test {
    QTemporaryDir dir;
    ImageEngine engine;
    QString file;
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("quad.png"));
        ASSERT_TRUE(quad().save(file));
        clearDecodeCache();
        ASSERT_TRUE(engine.setFileName(file));
    }
};

} // namespace

TEST_F(EngineTest, LoadMeasuresAndAFailedLoadEmpties)
{
    int changes = 0;
    QObject::connect(&engine, &ImageEngine::Change, [&] { ++changes; });
    EXPECT_EQ(engine.ImageWidth(), 4);
    EXPECT_EQ(engine.ImageHeight(), 2);
    EXPECT_EQ(engine.BitsPerPixel(), 24);
    EXPECT_FALSE(engine.setFileName(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(engine.ImageWidth(), 0);
    EXPECT_EQ(engine.BitsPerPixel(), 0);
    EXPECT_TRUE(engine.Picture().isNull());
    EXPECT_TRUE(engine.setFileName(QString()));
    EXPECT_EQ(changes, 2);
}

TEST_F(EngineTest, PointReadsShownPixelsThroughZoomAndScroll)
{
    engine.setScaleMode(ImageEngine::Pixels);
    EXPECT_EQ(engine.Point(0, 0), 0x000000FFu);      // red is &H000000FF
    EXPECT_EQ(engine.Point(2, 1), 0x0000FFFFu);      // yellow
    ASSERT_TRUE(engine.setZoom(2.0));
    EXPECT_EQ(engine.Point(3, 1), 0x0000FF00u);      // shown pixel (3,1) is picture pixel (1,0): green
    engine.setScaleMode(ImageEngine::Twips);
    EXPECT_EQ(engine.Point(45, 15), 0x0000FF00u);    // the same place in twips
}

TEST_F(EngineTest, ZoomRefusesOnlySidesPastTheLimit)
{
    // The 4 x 2 picture: only a side past 32767 pixels is refused, never the pixel count.
    const struct {
        double zoom;
        bool taken;
    } cases[] = {
        {1000.0, true},
        {8000.0, true},      // 32000 x 16000: 512 megapixels
        {8191.75, true},     // 32767 wide, the largest side
        {8192.0, false},     // 32768 wide
        {10000.0, false},
        {0.0, false},
        {-1.0, false},
        {std::nan(""), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.setZoom(1.0));
        EXPECT_EQ(engine.setZoom(c.zoom), c.taken) << c.zoom;
        EXPECT_DOUBLE_EQ(engine.Zoom(), c.taken ? c.zoom : 1.0) << c.zoom;
    }
}

TEST_F(EngineTest, PaintPictureWithNegativeWidthMirrors)
{
    const double w = engine.ScaleWidth(), h = engine.ScaleHeight();
    ASSERT_TRUE(engine.PaintPicture(engine.Picture(), w, 0, -w, h, 0, 0, w, h));
    const QImage flipped = engine.Picture();
    EXPECT_EQ(flipped.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(flipped.pixel(3, 0), qRgb(255, 0, 0));
    ASSERT_TRUE(engine.PaintPicture(engine.Picture(), 0, h, w, -h, 0, 0, w, h));
    EXPECT_EQ(engine.Picture().pixel(0, 0), qRgb(0, 255, 255));
}

TEST_F(EngineTest, RotateTurnsAndSwapsTheSize)
{
    ASSERT_TRUE(engine.Rotate(1));
    EXPECT_EQ(engine.ImageWidth(), 2);
    EXPECT_EQ(engine.ImageHeight(), 4);
    EXPECT_EQ(engine.Picture().pixel(1, 0), qRgb(255, 0, 0)); // top-left went to top-right
    ASSERT_TRUE(engine.Rotate(0));
    EXPECT_EQ(engine.Picture().pixel(0, 0), qRgb(255, 0, 0));
    ImageEngine empty;
    EXPECT_FALSE(empty.Rotate(1));
}

TEST_F(EngineTest, AdjustmentsOneTablePass)
{
    ASSERT_TRUE(engine.Brightness(100));
    EXPECT_EQ(engine.Picture().pixel(0, 1), qRgb(255, 255, 255)); // black to white
    ASSERT_TRUE(engine.setFileName(file));
    ASSERT_TRUE(engine.Contrast(-100));
    EXPECT_EQ(engine.Picture().pixel(0, 0), qRgb(128, 128, 128)); // everything flat grey
    ASSERT_TRUE(engine.setFileName(file));
    ASSERT_TRUE(engine.ColorBalance(-100, 0, 100));
    EXPECT_EQ(engine.Picture().pixel(0, 0), qRgb(0, 0, 255));     // red removed, blue added
    EXPECT_EQ(engine.Picture().pixel(1, 1), qRgb(0, 128, 255));
}

TEST_F(EngineTest, ThumbnailIsSquareFlatOrRaised)
{
    engine.setThumbnailSize(80);
    QImage flat = engine.Picture();
    EXPECT_EQ(flat.size(), QSize(80, 80));
    EXPECT_EQ(flat.pixel(40, 2), qRgb(192, 192, 192)); // ground above the fitted picture
    engine.setAppearance(1);
    const QImage raised = engine.Picture();
    EXPECT_EQ(raised.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(raised.pixel(79, 79), qRgb(64, 64, 64));
    engine.setThumbnailSize(0);
    EXPECT_EQ(engine.Picture().size(), QSize(4, 2));
}

TEST_F(EngineTest, SaveJpegWritesTheEditedPicture)
{
    ASSERT_TRUE(engine.Rotate(1));
    const QString out = dir.filePath(QStringLiteral("out.jpg"));
    QString error;
    ASSERT_TRUE(engine.SaveJpeg(out, &error)) << error.toStdString();
    const ImageInfo info = measureFile(out);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 4);
    ImageEngine empty;
    EXPECT_FALSE(empty.SaveJpeg(dir.filePath(QStringLiteral("none.jpg"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.jpg"))));
}

// The view holds a pane-size decode: edits act on it at once and are kept as a list, so the
// full-size picture comes with them, and a new decode of the same file (the pane grew) gets them
// replayed. Another load starts from the file.
TEST_F(EngineTest, EditsOfAReducedDecodeReachTheFullPicture)
{
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    QImage img(2000, 1000, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QPainter(&img).fillRect(0, 0, 1000, 500, Qt::red); // the top-left quarter is red
    ASSERT_TRUE(img.save(big, "JPG", 95));
    ImageEngine view;
    view.setDecodeHint(QSize(200, 100));
    ASSERT_TRUE(view.setFileName(big));
    EXPECT_TRUE(view.isReduced());
    EXPECT_LT(view.heldPicture().width(), 2000);
    EXPECT_EQ(view.ImageWidth(), 2000);

    ASSERT_TRUE(view.Rotate(1));
    ASSERT_TRUE(view.Brightness(-100)); // black, then white: both tables replay
    ASSERT_TRUE(view.Brightness(100));
    EXPECT_TRUE(view.isReduced());
    EXPECT_EQ(view.ImageWidth(), 1000);
    EXPECT_EQ(view.ImageHeight(), 2000);
    EXPECT_EQ(view.heldPicture().height(), 2 * view.heldPicture().width());
    EXPECT_EQ(view.edits().operations().size(), 3u);
    QImage full = view.editedFullPicture();
    ASSERT_EQ(full.size(), QSize(1000, 2000));
    EXPECT_EQ(full.pixel(500, 10), qRgb(255, 255, 255)); // the turn and both adjustments
    EXPECT_TRUE(view.isReduced()) << "the view keeps its pane-size picture";

    ASSERT_TRUE(view.setFileName(big));
    EXPECT_TRUE(view.Rotate(1));
    Decoded larger = decodeFile(big, DecodeRequest{QSize(1000, 500), {}});
    view.adoptKeepingEdits(larger);
    EXPECT_EQ(view.heldPicture().size(), larger.image.size().transposed());
    full = view.editedFullPicture();
    ASSERT_EQ(full.size(), QSize(1000, 2000));
    EXPECT_TRUE(fixtures::near(full.pixel(990, 10), qRgb(255, 0, 0), 8)) << "red turned to the top-right";

    ASSERT_TRUE(view.setFileName(big));
    EXPECT_FALSE(view.hasEdits());
    EXPECT_EQ(view.editedFullPicture().size(), QSize(2000, 1000));
}

// A flip painted mirrored over the picture itself is kept as an edit (the view's flip commands
// paint it this way); any other paint is drawn into the full picture, which stays the only copy.
TEST_F(EngineTest, SelfMirrorPaintIsAFlipEdit)
{
    const double w = engine.ScaleWidth(), h = engine.ScaleHeight();
    ASSERT_TRUE(engine.PaintPicture(engine.Picture(), w - 1, 0, -w, h, 0, 0, w, h));
    ASSERT_EQ(engine.edits().operations().size(), 1u);
    EXPECT_EQ(engine.edits().operations()[0].kind, EditList::Kind::FlipHorizontal);
    EXPECT_EQ(engine.editedFullPicture().pixel(0, 0), qRgb(255, 255, 255));
    ASSERT_TRUE(engine.PaintPicture(engine.Picture(), 0, h - 1, w, -h, 0, 0, w, h));
    EXPECT_EQ(engine.edits().operations()[1].kind, EditList::Kind::FlipVertical);
    EXPECT_EQ(engine.editedFullPicture().pixel(0, 0), qRgb(0, 255, 255));

    QImage patch(1, 1, QImage::Format_RGB32);
    patch.fill(Qt::black);
    ASSERT_TRUE(engine.PaintPicture(patch, 0, 0, 15, 15, 0, 0, 15, 15));
    EXPECT_TRUE(engine.hasEdits());
    EXPECT_EQ(engine.editedFullPicture().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(engine.editedFullPicture().pixel(3, 1), qRgb(255, 0, 0)); // the flips stay
}

// What an instance holds comes back whole: picture, size, edits.
TEST_F(EngineTest, StateRestoresPictureAndEdits)
{
    ASSERT_TRUE(engine.Rotate(1));
    const EngineState turned = engine.state();
    ASSERT_TRUE(engine.setFileName(file));
    ASSERT_TRUE(engine.ColorBalance(100, 0, 0));
    engine.restore(turned);
    EXPECT_EQ(engine.ImageWidth(), 2);
    EXPECT_EQ(engine.ImageHeight(), 4);
    EXPECT_EQ(engine.edits(), turned.edits);
    EXPECT_EQ(engine.Picture().pixel(1, 0), qRgb(255, 0, 0));
}

// A turned picture saved over its own file three times is turned once: the written picture is
// the new starting point, with nothing left to replay, for the saves and every other use of the
// whole picture.
TEST_F(EngineTest, SavingOverItsOwnFileStartsFromTheWrittenPicture)
{
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(redCorner().save(big, "JPG", 95));
    ImageEngine view;
    view.setDecodeHint(QSize(200, 100));
    ASSERT_TRUE(view.setFileName(big));
    ASSERT_TRUE(view.isReduced());
    ASSERT_TRUE(view.Rotate(1));
    const quint64 load = view.loadNumber();
    for (int save = 1; save <= 3; ++save) {
        QString error;
        ASSERT_TRUE(view.SaveJpeg(big, &error)) << error.toStdString();
        const Decoded file = decodeFile(big);
        ASSERT_EQ(file.image.size(), QSize(1000, 2000)) << "save " << save;
        EXPECT_TRUE(fixtures::near(file.image.pixel(990, 10), qRgb(255, 0, 0), 8)) << "save " << save;
        EXPECT_TRUE(fixtures::near(file.image.pixel(10, 1990), qRgb(0, 0, 255), 8)) << "save " << save;
        EXPECT_FALSE(view.hasEdits()) << "save " << save;
        EXPECT_EQ(view.ImageWidth(), 1000);
        EXPECT_EQ(view.ImageHeight(), 2000);
        EXPECT_EQ(view.editedFullPicture().size(), QSize(1000, 2000)) << "save " << save;
        EXPECT_EQ(view.heldPicture().height(), 2 * view.heldPicture().width()) << "the held picture stays";
    }
    EXPECT_EQ(view.loadNumber(), load) << "still the same load";
    // A new pane-size decode of the file (the window grew) is the picture as now written.
    view.adopt(big, decodeFile(big, DecodeRequest{QSize(400, 800), {}}));
    EXPECT_EQ(view.ImageWidth(), 1000);
    EXPECT_FALSE(view.hasEdits());

    // Saved elsewhere, the held file stays the starting point of its edits.
    ASSERT_TRUE(view.Rotate(1));
    ASSERT_TRUE(view.SaveJpeg(dir.filePath(QStringLiteral("other.jpg"))));
    EXPECT_TRUE(view.hasEdits());
    EXPECT_EQ(view.editedFullPicture().size(), QSize(2000, 1000));
}

// The engine's kept decode of a file its program wrote is forgotten, though the file keeps its
// size (a turned BMP) and its time (FAT and SMB keep coarse times), so a reload reads it afresh.
TEST_F(EngineTest, AWrittenFileIsDecodedAfreshThoughItsSizeAndTimeStay)
{
    const QString bmp = dir.filePath(QStringLiteral("quad.bmp"));
    ASSERT_TRUE(redCorner().scaled(60, 40).save(bmp, "BMP"));
    ASSERT_TRUE(engine.setFileName(bmp));
    const FileIdentity before = FileIdentity::of(bmp);
    ASSERT_TRUE(engine.Rotate(1));
    const EngineState taken = engine.state();

    // Written the way every saver writes: a new file renamed over the old one.
    const QString temporary = dir.filePath(QStringLiteral("quad.tmp"));
    ASSERT_TRUE(taken.fullPicture({}).save(temporary, "BMP"));
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(bmp).constData()), 0);
    ASSERT_TRUE(setModified(bmp, before.mtimeNs));
    ASSERT_EQ(FileIdentity::of(bmp).size, before.size);
    engine.fileWritten(bmp, &taken);
    EXPECT_FALSE(engine.hasEdits());

    ASSERT_TRUE(engine.setFileName(bmp)); // the colour dialogs' reload
    EXPECT_EQ(engine.ImageWidth(), 40);
    EXPECT_EQ(engine.heldPicture().pixel(39, 0), qRgb(255, 0, 0));
}

// A file changed on disk since its load (replaced by another program's save, rewritten in
// place, deleted) never gets the edits again: every use of the whole picture gets the held
// picture with its edits, and a new decode for the pane leaves it as it is.
TEST_F(EngineTest, AFileChangedOnDiskIsNotGivenTheEditsAgain)
{
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    QImage turned = redCorner().transformed(QTransform().rotate(90));
    const struct Change {
        const char* name;
        std::function<bool()> apply;
    } changes[] = {
        {"replaced", [&] {
             const QString temporary = dir.filePath(QStringLiteral("big.tmp"));
             return turned.save(temporary, "JPG", 95)
                 && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(big).constData()) == 0;
         }},
        {"rewritten in place", [&] {
             QFile f(big);
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && turned.save(&f, "JPG", 80);
         }},
        {"deleted", [&] { return QFile::remove(big); }},
    };
    for (const Change& c : changes) {
        ASSERT_TRUE(redCorner().save(big, "JPG", 95)) << c.name;
        ImageEngine view;
        view.setDecodeHint(QSize(200, 100));
        ASSERT_TRUE(view.setFileName(big)) << c.name;
        ASSERT_TRUE(view.Rotate(1));
        const QImage held = view.heldPicture();
        ASSERT_FALSE(view.fileChanged()) << c.name;
        ASSERT_TRUE(c.apply()) << c.name;
        EXPECT_TRUE(view.fileChanged()) << c.name;

        EXPECT_EQ(view.editedFullPicture(), held) << c.name;
        EXPECT_EQ(view.editedPicture(QSize(500, 1000)), held) << c.name;
        EXPECT_FALSE(view.ensureFullPicture()) << c.name;
        EXPECT_TRUE(view.isReduced()) << c.name;
        view.adoptKeepingEdits(decodeFile(big, DecodeRequest{QSize(400, 200), {}}));
        EXPECT_EQ(view.heldPicture(), held) << c.name;
        const QString out = dir.filePath(QStringLiteral("out.jpg"));
        ASSERT_TRUE(view.SaveJpeg(out)) << c.name;
        EXPECT_EQ(QImage(out).size(), held.size()) << c.name;
        EXPECT_EQ(view.ImageWidth(), 1000) << c.name << ": the stored size stays";
    }
}

namespace {

// Noise over a gradient: a part one pixel off, or taken from the wrong corner, shows.
QImage noisyPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, qRgb((x * 255 / w + int(seed >> 26)) & 255, (y * 255 / h + int(seed >> 20 & 63)) & 255,
                                    int(seed >> 8 & 255)));
        }
    return img;
}

// Lets the event loop run until the part prepared ahead is there (or a long while has passed).
bool waitForPart(FirstPartAhead& ahead)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (ahead.isReady())
            return true;
    }
    return false;
}

} // namespace

// The part another instance's picture opens on is the top-left corner of its whole picture as
// the view shows it: through each EXIF orientation and each of the view's turns and flips, the
// part held is exactly the whole decode's corner, and the whole that follows is the whole.
TEST_F(EngineTest, TheFirstPartIsTheCornerOfTheWholeThroughOrientationAndEdits)
{
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(noisyPicture(331, 213).save(&buffer, "JPG", 92)); // neither side whole blocks
    }
    const auto mirror = [](ImageEngine& e, bool across) {
        const double w = e.ScaleWidth(), h = e.ScaleHeight();
        return across ? e.PaintPicture(e.Picture(), w - 1, 0, -w, h, 0, 0, w, h)
                      : e.PaintPicture(e.Picture(), 0, h - 1, w, -h, 0, 0, w, h);
    };
    const struct {
        const char* name;
        std::function<bool(ImageEngine&)> edit;
    } edits[] = {
        {"no edit", [](ImageEngine&) { return true; }},
        {"turned right", [](ImageEngine& e) { return e.Rotate(1); }},
        {"turned left", [](ImageEngine& e) { return e.Rotate(0); }},
        {"turned twice", [](ImageEngine& e) { return e.Rotate(1) && e.Rotate(1); }},
        {"flipped across", [&](ImageEngine& e) { return mirror(e, true); }},
        {"flipped upside down", [&](ImageEngine& e) { return mirror(e, false); }},
        {"flipped, turned right, brighter", [&](ImageEngine& e) { return mirror(e, true) && e.Rotate(1) && e.Brightness(30); }},
    };
    const QSize first(90, 70);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.write(withOrientation(plain, orientation)) > 0);
        }
        for (const auto& e : edits) {
            SCOPED_TRACE(QStringLiteral("orientation %1, %2").arg(orientation).arg(QLatin1String(e.name)).toStdString());
            clearDecodeCache();
            ImageEngine view;
            view.setDecodeHint(QSize(60, 60));
            ASSERT_TRUE(view.setFileName(path));
            ASSERT_TRUE(view.isReduced());
            ASSERT_TRUE(e.edit(view));
            const QImage whole = view.editedFullPicture();
            ASSERT_EQ(whole.size(), QSize(view.ImageWidth(), view.ImageHeight()));
            clearDecodeCache(); // decoded again, not taken from the decode just made

            ImageEngine zoom;
            zoom.takeWholePictureOf(view, first);
            ASSERT_TRUE(zoom.isPartial());
            ASSERT_EQ(zoom.heldPart(), QRect(QPoint(0, 0), first));
            EXPECT_EQ(QSize(zoom.ImageWidth(), zoom.ImageHeight()), whole.size());
            zoom.resize(first);
            EXPECT_EQ(zoom.grab().toImage().convertToFormat(QImage::Format_RGB32), whole.copy(QRect(QPoint(0, 0), first)));
            zoom.waitForWhole();
            EXPECT_FALSE(zoom.isPartial());
            EXPECT_EQ(zoom.heldPicture(), whole);

            // The same part decoded ahead on a worker, as the view prepares it while the user
            // stays on the entry, and taken by the viewer instead of a decode of its own.
            DecodeBudget budget;
            FirstPartAhead ahead(&view, &budget);
            ahead.setPartSize(first + QSize(5, 3));
            ahead.setStayMs(0);
            // Turned round once: the view changes (the part is prepared) and shows the same.
            ASSERT_TRUE(view.Rotate(1) && view.Rotate(1) && view.Rotate(1) && view.Rotate(1));
            clearDecodeCache();
            ASSERT_TRUE(waitForPart(ahead));
            ImageEngine again;
            again.takeWholePictureOf(view, first, &ahead);
            ASSERT_TRUE(again.isPartial());
            const QRect part = QRect(QPoint(0, 0), first + QSize(5, 3));
            ASSERT_EQ(again.heldPart(), part);
            again.resize(part.size());
            EXPECT_EQ(again.grab().toImage().convertToFormat(QImage::Format_RGB32), whole.copy(part));
        }
    }
}

// A part prepared ahead stands for one state of the shown picture: an edit or a step lets it
// go (and its room in the budget), and a viewer never takes a part of another picture.
TEST_F(EngineTest, APartPreparedAheadIsDroppedWhenTheShownPictureChanges)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(noisyPicture(400, 300).save(&buffer, "JPG", 90));
    }
    const QString a = dir.filePath(QStringLiteral("a.jpg")), b = dir.filePath(QStringLiteral("b.jpg"));
    for (const QString& path : {a, b}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.write(bytes) > 0);
    }
    clearDecodeCache();
    ImageEngine view;
    view.setDecodeHint(QSize(80, 60));
    DecodeBudget budget;
    FirstPartAhead ahead(&view, &budget);
    ahead.setPartSize(QSize(120, 90));
    ahead.setStayMs(0);
    ASSERT_TRUE(view.setFileName(a));
    ASSERT_TRUE(waitForPart(ahead));
    EXPECT_GT(budget.bytesInUse(), 0); // held within the budget

    const EngineState shownThen = view.state();
    ASSERT_TRUE(view.Rotate(1)); // an edit: the part no longer shows the picture
    EXPECT_FALSE(ahead.isPreparing());
    EXPECT_EQ(budget.bytesInUse(), 0);
    QRect part;
    EXPECT_TRUE(ahead.take(shownThen, view.jpegDecodeOptions(), QRect(0, 0, 100, 80), &part).isNull());

    ASSERT_TRUE(waitForPart(ahead)); // prepared again for the turned picture
    ASSERT_TRUE(view.setFileName(b)); // a step
    EXPECT_EQ(budget.bytesInUse(), 0);
    ASSERT_TRUE(waitForPart(ahead));
    // Asked for a part larger than it holds, or for another load: nothing, and it lets go.
    EXPECT_TRUE(ahead.take(view.state(), view.jpegDecodeOptions(), QRect(0, 0, 121, 90), &part).isNull());
    EXPECT_FALSE(ahead.isPreparing());
    EXPECT_EQ(budget.bytesInUse(), 0);
}
