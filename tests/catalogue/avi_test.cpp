// The search animation's player: our own clip, clips built here byte by byte, and damaged ones.
#include "AppState.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "FolderSearch.h"
#include "SearchProgress.h"
#include "platform/AviPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using vv::platform::AviClip;
using vv::platform::AviPlayer;

namespace {

// Resource path of the clip built into the test binary; readClip and the player tests open it, and
// CommittedFileMatchesTheCompiledCopy compares it with the file kept in resources.
const QString kClip = QStringLiteral(":/animation/findcomp.avi");

// Appends v as four bytes, lowest first, so 4000 (0x0FA0) becomes A0 0F 00 00.
void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
// Two-byte form of put32, low byte first.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
// Builds a RIFF chunk: the four-character id, the body size as a little-endian 32-bit value, then
// the body. A 3-byte body gives 8 + 3 + 1 = 12 bytes, because of the pad byte below.
QByteArray chunk(const char* id, const QByteArray& body)
{
    // Copies exactly four characters, so every id passed in must be at least four characters long.
    QByteArray out(id, 4);
    put32(out, quint32(body.size()));
    out += body;
    // The pad keeps the next chunk on an even offset but is not counted in the size, so a reader
    // must add it when skipping; the 4 GB test does the same to find the second frame.
    if (body.size() & 1)
        out.append('\0');
    return out;
}
// The list type is part of the LIST body, so the size written counts those four bytes too.
QByteArray list(const char* type, const QByteArray& body)
{
    return chunk("LIST", QByteArray(type, 4) + body);
}

// A one-stream clip: the frames are "00dc" chunks (or any id given in a frame's first 4 bytes
// when it starts with "!": "!00pc" + body is a palette change).
struct Spec {
    // A negative height marks rows stored top first; zero or negative widths are refused by the
    // loader.
    int width = 2;
    int height = 2;
    // 8 means palette indices and 24 direct colour; 4-bit frames are refused.
    int bits = 8;
    // 0 stores frames uncompressed; 1 is the run-length coding the RLE tests use; 2 is the RLE4
    // case the loader refuses.
    quint32 compression = 0;
    // Index 0 black, 1 red, 2 green, 3 blue; build writes each entry as blue, green, red, zero.
    QList<QRgb> palette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // Written into the header as given, so it can claim more colours than the palette holds, as
    // the "palette of 1000" case does.
    quint32 clrUsed = 4;
    // Values above 40 add zero bytes after the fixed fields, so the palette still starts biSize
    // bytes into the format.
    quint32 biSize = 40;
    QList<QByteArray> frames;
    // Frame interval in microseconds; the default 50000 is read back as frameIntervalMs 50.
    quint32 microSecPerFrame = 50000;
};

// Assembles a whole clip: header list with the main header and one stream list, then the movi list
// of frames, and no index chunk.
QByteArray build(const Spec& s)
{
    // Fourteen 32-bit fields in the order of the standard AVI main header; only the frame
    // interval, frame count, one stream, width and height are non-zero.
    QByteArray avih;
    for (quint32 v : {s.microSecPerFrame, 0u, 0u, 0u, quint32(s.frames.size()), 0u, 1u, 0u, quint32(s.width),
                      quint32(s.height), 0u, 0u, 0u, 0u})
        put32(avih, v);
    // Stream type "vids" followed by four zero bytes for the handler.
    QByteArray strh("vids\0\0\0\0", 8);
    for (int i = 0; i < 12; ++i)
        put32(strh, i == 2 ? 1 : i == 3 ? 20 : 0); // after flags, priority/language: scale 1, rate 20
    // A bitmap info header: size, width, height, one plane, bit count, compression, three zero
    // fields, colours used, and a zero colours-important field.
    QByteArray strf;
    put32(strf, s.biSize);
    put32(strf, quint32(s.width));
    put32(strf, quint32(s.height));
    put16(strf, 1);
    put16(strf, quint16(s.bits));
    put32(strf, s.compression);
    for (int i = 0; i < 3; ++i)
        put32(strf, 0);
    put32(strf, s.clrUsed);
    put32(strf, 0);
    // A biSize below 40 adds nothing here, yet all 40 bytes of fields are still written.
    strf.append(QByteArray(int(s.biSize > 40 ? s.biSize - 40 : 0), '\0'));
    for (QRgb c : s.palette) {
        strf.append(char(qBlue(c)));
        strf.append(char(qGreen(c)));
        strf.append(char(qRed(c)));
        strf.append('\0');
    }
    QByteArray movi;
    for (const QByteArray& f : s.frames) {
        // "!00pc" plus body becomes a chunk with id "00pc" holding that body.
        if (f.startsWith('!'))
            movi += chunk(f.mid(1, 4).constData(), f.mid(5));
        else
            movi += chunk("00dc", f);
    }
    const QByteArray body = QByteArray("AVI ") + list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)))
                            + list("movi", movi);
    // The RIFF size counts everything after the size field, beginning with "AVI ".
    QByteArray out("RIFF");
    put32(out, quint32(body.size()));
    return out + body;
}

// Each int is cut to one byte, so 255 gives 0xFF.
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray out;
    for (int x : v)
        out.append(char(x));
    return out;
}

// EXPECT rather than ASSERT because the function returns a value; on failure the test goes on with
// an empty array.
QByteArray readClip()
{
    QFile f(kClip);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Loads and decodes every frame; must never crash, whatever the data.
void exercise(const QByteArray& data)
{
    AviClip clip;
    // A refused clip is not a failure here; only loaded clips are decoded.
    if (!clip.load(data))
        return;
    // The "no frames" case is refused, so any clip that loads must hold at least one frame.
    EXPECT_GT(clip.frameCount(), 0);
    QImage img;
    for (int i = 0; i < clip.frameCount(); ++i) {
        // A damaged frame may fail to decode; only a decoded one must have the clip's size.
        if (clip.frame(i, img)) {
            EXPECT_EQ(img.size(), clip.frameSize());
        }
    }
}

} // namespace

TEST(AviClip, OurClipPlaysSixteenDistinctFrames)
{
    AviClip clip;
    QString error;
    ASSERT_TRUE(clip.loadFile(kClip, &error)) << error.toStdString();
    EXPECT_EQ(clip.frameCount(), 16);
    EXPECT_EQ(clip.frameSize(), QSize(64, 64));
    EXPECT_TRUE(clip.isRle());
    // The clip's own timing gives 100 ms between frames.
    EXPECT_EQ(clip.frameIntervalMs(), 100);

    QList<QImage> frames;
    for (int i = 0; i < clip.frameCount(); ++i) {
        QImage f;
        ASSERT_TRUE(clip.frame(i, f)) << i;
        // Frames come back as RGB32 whatever the stored bit depth.
        ASSERT_EQ(f.format(), QImage::Format_RGB32);
        frames << f;
    }
    // The corners are background; the magnifier moves, so frames differ.
    EXPECT_EQ(frames[0].pixel(0, 0), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(frames[0].pixel(63, 63), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_NE(frames[0], frames[4]);
    EXPECT_NE(frames[4], frames[8]);
    // Asking out of order decodes again from the start and gives the same picture.
    QImage again;
    ASSERT_TRUE(clip.frame(3, again));
    EXPECT_EQ(again, frames[3]);
    ASSERT_TRUE(clip.frame(15, again));
    EXPECT_EQ(again, frames[15]);
}

TEST(AviClip, CommittedFileMatchesTheCompiledCopy)
{
    // VV_FIXTURES_DIR is supplied by the build; the path climbs from the fixtures to the resources
    // folder.
    QFile committed(QStringLiteral(VV_FIXTURES_DIR "/../../resources/animation/findcomp.avi"));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_EQ(committed.readAll(), readClip());
}

TEST(AviClip, UncompressedFramesBothRowOrders)
{
    // 24-bit, bottom-up: the first stored row is the bottom one; rows pad to 4 bytes.
    Spec s24;
    s24.bits = 24;
    s24.palette.clear();
    s24.clrUsed = 0;
    // A 2-pixel row at 24 bits is 6 bytes, padded to 8. The first row is stored bottom-up and in
    // blue, green, red order, so 0,0,255 is red at (0,1) and 0,255,0 is green at (1,1); the second
    // row gives blue and white at y 0.
    s24.frames = {bytes({0, 0, 255, 0, 255, 0, 0, 0, /* row 2 */ 255, 0, 0, 255, 255, 255, 0, 0})};
    AviClip clip;
    ASSERT_TRUE(clip.load(build(s24)));
    QImage f;
    ASSERT_TRUE(clip.frame(0, f));
    EXPECT_EQ(f.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(f.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(f.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(f.pixel(1, 0), qRgb(255, 255, 255));
    // Default 50000 microseconds read back as 50 ms.
    EXPECT_EQ(clip.frameIntervalMs(), 50);

    // 8-bit, top-down (negative height).
    Spec s8;
    s8.height = -2;
    // Two indices per row, padded to 4 bytes: the top row 1,2 gives red and green, the next row
    // 3,0 gives blue and black.
    s8.frames = {bytes({1, 2, 0, 0, 3, 0, 0, 0})};
    // The same AviClip is loaded again, so load replaces what the first clip left.
    ASSERT_TRUE(clip.load(build(s8)));
    ASSERT_TRUE(clip.frame(0, f));
    EXPECT_EQ(f.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(f.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(f.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(f.pixel(1, 1), qRgb(0, 0, 0));
}

TEST(AviClip, RunLengthFramesBuildOnTheOneBeforeAndPaletteChanges)
{
    Spec s;
    s.width = 4;
    s.height = 2;
    s.compression = 1;
    s.frames = {
        // bottom row: 4 x red; top row: literal 1 2 3 then run 1 x 0
        bytes({4, 1, 0, 0, 0, 3, 1, 2, 3, 0, 1, 0, 0, 1}),
        // delta to (2, 1), one pixel of colour 3; the rest stays
        bytes({0, 2, 2, 1, 1, 3, 0, 1}),
        // palette entry 1 becomes yellow
        QByteArray("!00pc") + bytes({1, 1, 0, 0, 255, 255, 0, 0}),
        QByteArray(), // a dropped frame repeats the one before
    };
    AviClip clip;
    ASSERT_TRUE(clip.load(build(s)));
    // Four chunks but three frames: the palette change is not counted, while the empty chunk is.
    ASSERT_EQ(clip.frameCount(), 3);
    QImage f0, f1, f2;
    ASSERT_TRUE(clip.frame(0, f0));
    EXPECT_EQ(f0.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(f0.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(f0.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(f0.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(f0.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(f0.pixel(3, 0), qRgb(0, 0, 0));
    ASSERT_TRUE(clip.frame(1, f1));
    // The delta writes colour 3 where frame 0 already had blue, so these checks show the rest of
    // frame 0 carried over.
    EXPECT_EQ(f1.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(f1.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(f1.pixel(1, 0), qRgb(0, 255, 0));
    ASSERT_TRUE(clip.frame(2, f2));
    // Frame 2 is the empty chunk: frame 1 again, with index 1 now yellow, so the red bottom row
    // turns yellow.
    EXPECT_EQ(f2.pixel(0, 1), qRgb(255, 255, 0));
    EXPECT_EQ(f2.pixel(1, 0), qRgb(0, 255, 0));
}

TEST(AviClip, RefusesWhatItCannotRead)
{
    // The smallest clip that loads; each refused case changes one thing in it.
    auto good = [] {
        Spec s;
        s.frames = {bytes({1, 2, 0, 0, 3, 0, 0, 0})};
        return s;
    };
    struct Case {
        const char* what;
        std::function<QByteArray()> make;
    };
    const Case cases[] = {
        {"empty", [] { return QByteArray(); }},
        {"not RIFF", [] { return QByteArray("RIFX\x10\0\0\0AVI junkjunk", 20); }},
        {"RIFF but WAVE", [] { return QByteArray("RIFF\x04\0\0\0WAVE", 12); }},
        {"huge frame", [&] { Spec s = good(); s.width = 100000; return build(s); }},
        {"frame of many pixels", [&] { Spec s = good(); s.width = 4096; s.height = 4097; return build(s); }},
        {"zero width", [&] { Spec s = good(); s.width = 0; return build(s); }},
        {"negative width", [&] { Spec s = good(); s.width = -5; return build(s); }},
        {"4-bit frames", [&] { Spec s = good(); s.bits = 4; return build(s); }},
        {"RLE4", [&] { Spec s = good(); s.compression = 2; return build(s); }},
        {"24-bit RLE", [&] { Spec s = good(); s.bits = 24; s.compression = 1; return build(s); }},
        {"top-down RLE", [&] { Spec s = good(); s.height = -2; s.compression = 1; return build(s); }},
        {"palette of 1000", [&] { Spec s = good(); s.clrUsed = 1000; return build(s); }},
        {"header size past its chunk", [&] {
             QByteArray b = build(good());
             // Skipping the id and size lands on the low byte of the biSize field.
             const int at = b.indexOf("strf") + 8;
             b[at] = char(0xA0);
             b[at + 1] = 0x0F; // 4000
             return b;
         }},
        {"no frames", [&] { Spec s = good(); s.frames.clear(); return build(s); }},
        {"only a palette change", [&] { Spec s = good(); s.frames = {QByteArray("!00pc") + bytes({0, 1, 0, 0, 1, 2, 3, 0})}; return build(s); }},
        {"no main header", [&] { QByteArray b = build(good()); b.replace("avih", "xxxx"); return b; }},
        {"no video stream", [&] { QByteArray b = build(good()); b.replace("vids", "auds"); return b; }},
        {"short main header", [&] {
             QByteArray b = build(good());
             const int at = b.indexOf("avih");
             // The avih size is 56, so its upper three bytes are zero and writing the low byte
             // alone makes it read 8.
             b[at + 4] = 8; // claims 8 bytes
             return b;
         }},
    };
    // A fresh clip per case, so isEmpty and the failed frame call test what a refused load leaves
    // behind.
    for (const Case& c : cases) {
        AviClip clip;
        QString error;
        EXPECT_FALSE(clip.load(c.make(), &error)) << c.what;
        EXPECT_TRUE(clip.isEmpty()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        QImage f;
        EXPECT_FALSE(clip.frame(0, f)) << c.what;
    }
}

TEST(AviClip, DamagedFramesFailOrClipCleanly)
{
    Spec s;
    s.width = 4;
    s.height = 2;
    s.compression = 1;
    struct Case {
        const char* what;
        QByteArray frame;
        // Whether frame 0 must decode; every case must still load, since damage inside a frame is
        // found only when it is decoded.
        bool decodes;
    };
    const Case cases[] = {
        {"literal run past the data", bytes({0, 9, 1, 2}), false},
        {"delta without its bytes", bytes({0, 2, 1}), false},
        {"run past the row end is clipped", bytes({255, 1, 0, 1}), true},
        {"literal past the row end is clipped", bytes({0, 6, 1, 2, 3, 1, 2, 3, 0, 1}), true},
        {"delta past the top", bytes({0, 2, 200, 200, 5, 1, 0, 1}), true},
        {"many lines past the top", QByteArray(2000, '\0'), true},
        {"no end marker", bytes({2, 1}), true},
        {"palette index past the palette", bytes({4, 200, 0, 1}), true},
    };
    for (const Case& c : cases) {
        // The same 4x2 run-length spec is rebuilt with each damaged frame as its only frame.
        s.frames = {c.frame};
        AviClip clip;
        ASSERT_TRUE(clip.load(build(s))) << c.what;
        QImage f;
        EXPECT_EQ(clip.frame(0, f), c.decodes) << c.what;
        if (c.decodes) {
            EXPECT_EQ(f.size(), QSize(4, 2)) << c.what;
        }
    }

    // An uncompressed frame shorter than the picture fails.
    Spec raw;
    // Five bytes where a 2x2 8-bit picture padded to 4-byte rows needs eight.
    raw.frames = {bytes({1, 2, 0, 0, 3})};
    AviClip clip;
    ASSERT_TRUE(clip.load(build(raw)));
    QImage f;
    EXPECT_FALSE(clip.frame(0, f));

    // A palette change that runs past entry 255, or past its chunk.
    Spec pal;
    // Start 250 with a count of 10 would reach entry 259; the 40 bytes are the ten 4-byte entries.
    pal.frames = {QByteArray("!00pc") + bytes({250, 10, 0, 0}) + QByteArray(40, '\x7f'), bytes({1, 2, 0, 0, 3, 0, 0, 0})};
    ASSERT_TRUE(clip.load(build(pal)));
    // The palette change comes before frame 0, so its failure makes frame 0 fail.
    EXPECT_FALSE(clip.frame(0, f));
    // Start 0 and count 0 with one entry's bytes; frame 0 must fail as well.
    pal.frames = {QByteArray("!00pc") + bytes({0, 0, 0, 0, 1, 2, 3, 0}), bytes({1, 2, 0, 0, 3, 0, 0, 0})};
    ASSERT_TRUE(clip.load(build(pal)));
    EXPECT_FALSE(clip.frame(0, f));
}

TEST(AviClip, TruncatedAndMutatedClipsNeverCrash)
{
    const QByteArray clip = readClip();
    ASSERT_GT(clip.size(), 2000);
    // Every cut inside the headers, then every 61st byte: a cut clip keeps its whole frames.
    int kept = 0;
    // Cuts before the index chunk lose at least part of the last frame, so only those are held
    // below 16 frames.
    const int index = clip.lastIndexOf("idx1");
    ASSERT_GT(index, 0);
    // Steps one byte at a time through the first 1200 bytes, then every 61st; the whole clip
    // itself is never loaded here.
    for (int n = 0; n < clip.size(); n += n < 1200 ? 1 : 61) {
        AviClip c;
        if (c.load(clip.left(n))) {
            ++kept;
            QImage f;
            // Every frame a cut clip reports must decode, so load must drop a frame that was cut
            // short.
            for (int i = 0; i < c.frameCount(); ++i)
                EXPECT_TRUE(c.frame(i, f)) << n << " " << i;
            if (n < index) {
                EXPECT_LT(c.frameCount(), 16) << n;
            }
        }
    }
    EXPECT_GT(kept, 0);

    // A size field claiming 4 GB inside the frames.
    QByteArray big = clip;
    // Four bytes past "movi" skips the list type and reaches the first chunk's id.
    const int first = big.indexOf("movi") + 4;
    ASSERT_EQ(big.mid(first, 4), QByteArray("00dc"));
    // Only the low three size bytes are read, which holds while the first frame is under 16 MB.
    const quint32 firstSize = quint8(big[first + 4]) | quint8(big[first + 5]) << 8 | quint8(big[first + 6]) << 16;
    // Skips the 8-byte header, the body and its pad byte to reach the second chunk.
    const int second = first + 8 + int(firstSize + (firstSize & 1));
    ASSERT_EQ(big.mid(second, 4), QByteArray("00dc"));
    for (int i = 0; i < 4; ++i)
        big[second + 4 + i] = '\xff';
    AviClip c;
    ASSERT_TRUE(c.load(big));
    EXPECT_GE(c.frameCount(), 1);
    EXPECT_LT(c.frameCount(), 16);

    // Random damage, seeded so a failure can be replayed.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 1500; ++round) {
        QByteArray d = clip;
        // One to eight bytes are overwritten per round, at any offset, headers included.
        const int flips = 1 + int(rng.bounded(8));
        for (int k = 0; k < flips; ++k)
            d[int(rng.bounded(d.size()))] = char(rng.bounded(256));
        exercise(d);
    }

    // Lists nested far deeper than any clip needs.
    QByteArray nested = QByteArray(4, '\0');
    for (int i = 0; i < 2000; ++i)
        nested = list("rec ", nested);
    QByteArray deep = clip;
    const int movi = deep.indexOf("movi");
    // Inserted right after the movi list type, ahead of the first frame.
    deep.insert(movi + 4, nested);
    exercise(deep);
}

TEST(AviPlayer, PlaysOnATimerAndRefusesBadFiles)
{
    AviPlayer player;
    int changes = 0;
    // Counts frameChanged signals while the timer runs.
    QObject::connect(&player, &AviPlayer::frameChanged, [&](const QImage&) { ++changes; });
    ASSERT_TRUE(player.open(kClip));
    // Opening shows frame 0 before play is called.
    EXPECT_EQ(player.currentIndex(), 0);
    EXPECT_FALSE(player.currentFrame().isNull());
    player.play();
    QElapsedTimer t;
    t.start();
    // The 5-second cap stops a stalled timer from hanging the test.
    while (changes < 4 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(changes, 4);
    player.stop();
    EXPECT_FALSE(player.isPlaying());

    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("findcomp.avi"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF\x10\0\0\0AVI LIST");
    f.close();
    EXPECT_FALSE(player.open(bad));
    // A failed open leaves the player closed even though the good clip was open before.
    EXPECT_FALSE(player.isOpen());
    EXPECT_FALSE(player.open(dir.filePath(QStringLiteral("missing.avi"))));
}

TEST(SearchProgressWindow, ShowsItsClipAndCancelStopsTheSearch)
{
    vv::AppState state;
    vv::CommandTable commands;
    vv::Catalogue catalogue{state, commands};
    // The window belongs to the catalogue's search, so the test does not delete it.
    vv::frmlocatefiles* w = catalogue.search().progressWindow();
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Vistrel-View is scanning the selected Drive and Folder(s) for graphic image files."));
    EXPECT_EQ(w->CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    w->show();
    EXPECT_TRUE(w->player()->isOpen());
    EXPECT_TRUE(w->player()->isPlaying());
    // Showing the window opens and starts the clip and puts a frame in the label.
    EXPECT_FALSE(w->Animation1->pixmap().isNull());
    // Set as if a search were running; Cancel must clear it, hide the window and stop the player.
    state.SearchFlag = true;
    w->CancelButton->click();
    EXPECT_FALSE(state.SearchFlag);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->player()->isPlaying());
}
