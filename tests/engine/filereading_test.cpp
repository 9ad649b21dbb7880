// Reading files for the codecs: measuring reads only the start of a long file when that start
// decides, and follows a JPEG's or a TIFF's header through the file in small pieces, so every
// long file must measure exactly as its whole bytes do; and the paths that are not regular files
// fail cleanly.

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <sys/stat.h>

using namespace vv;
using namespace fixtures;

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// What measuring the file says against what measuring its bytes in memory says.
void expectSameMeasure(const QString& path, const QByteArray& data, const QString& what)
{
    QString fileError, bytesError;
    const ImageInfo fromFile = measureFile(path, &fileError);
    const ImageInfo fromBytes = measureBytes(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size()),
                                             QFileInfo(path).suffix(), &bytesError);
    EXPECT_EQ(fromFile.isValid(), fromBytes.isValid()) << qPrintable(what) << " " << qPrintable(fileError);
    EXPECT_EQ(fromFile.width, fromBytes.width) << qPrintable(what);
    EXPECT_EQ(fromFile.height, fromBytes.height) << qPrintable(what);
    EXPECT_EQ(fromFile.bitsPerPixel, fromBytes.bitsPerPixel) << qPrintable(what);
    EXPECT_EQ(fromFile.format, fromBytes.format) << qPrintable(what);
    EXPECT_EQ(fileError, bytesError) << qPrintable(what);
}

// A JPEG with `count` comment segments of `each` bytes before its frame header.
QByteArray jpegWithComments(const QByteArray& jpeg, int count, int each)
{
    QByteArray out = jpeg.left(2);
    for (int i = 0; i < count; ++i) {
        out += char(0xFF);
        out += char(0xFE);
        out += char((each + 2) >> 8);
        out += char((each + 2) & 0xFF);
        out += QByteArray(each, 'c');
    }
    return out + jpeg.mid(2);
}

void put16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// An icon of two 32-bit bitmap entries, 16 x 16 first and 48 x 48 placed after `gap` bytes: the
// larger one is the one measured, wherever it lies.
QByteArray iconWithFarEntry(int gap)
{
    const int sides[2] = {16, 48};
    QByteArray ico(6 + 2 * 16, '\0');
    put16(ico, 2, 1);
    put16(ico, 4, 2);
    for (int i = 0; i < 2; ++i) {
        const int side = sides[i];
        if (i == 1)
            ico += QByteArray(gap, '\0');
        QByteArray dib(40, '\0');
        put32(dib, 0, 40);
        put32(dib, 4, uint32_t(side));
        put32(dib, 8, uint32_t(side * 2));
        put16(dib, 12, 1);
        put16(dib, 14, 32);
        dib += QByteArray(side * side * 4 + side * 4, '\0');  // colours and the mask
        const int e = 6 + 16 * i;
        ico[e] = char(side);
        ico[e + 1] = char(side);
        put16(ico, e + 4, 1);
        put16(ico, e + 6, 32);
        put32(ico, e + 8, uint32_t(dib.size()));
        put32(ico, e + 12, uint32_t(ico.size()));
        ico += dib;
    }
    return ico;
}

// A GIF whose logical screen is 0 x 0, so its size is the first image's, found after `gap` bytes
// of application extension.
QByteArray gifWithLongExtension(int gap)
{
    QByteArray gif("GIF89a");
    gif += QByteArray(7, '\0');  // screen 0 x 0, no global colour table
    gif += "\x21\xFF";
    for (; gap > 0; gap -= 256)
        gif += char(255) + QByteArray(255, 'a');
    gif += '\0';
    gif += "\x2C";
    QByteArray descriptor(9, '\0');
    put16(descriptor, 4, 5);
    put16(descriptor, 6, 7);
    descriptor[8] = char(0x80);  // a local table of 2 colours
    gif += descriptor + QByteArray(6, '\0') + "\x02\x02\x44\x01\x00\x3B";
    return gif;
}

// An APP1 EXIF segment of `blockSize` bytes (the TIFF part) whose IFD0, holding the orientation,
// lies `ifdAt` bytes into the TIFF part.
QByteArray exifSegment(int orientation, int ifdAt, int blockSize)
{
    QByteArray tiff(blockSize, '\0');
    tiff.replace(0, 4, QByteArray("II*\0", 4));
    put32(tiff, 4, uint32_t(ifdAt));
    put16(tiff, ifdAt, 1);
    put16(tiff, ifdAt + 2, 0x0112);
    put16(tiff, ifdAt + 4, 3);
    put32(tiff, ifdAt + 6, 1);
    put16(tiff, ifdAt + 10, orientation);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1");
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    return segment + body;
}

// A classic little-endian TIFF of `width` x `height` RGB at 16 bits a sample as some writers lay
// it out: the pixels first, then the values that do not fit their entries (the bits per sample,
// the strip tables when there is more than one strip), then the directory at the end.
QByteArray tiffWithDirectoryAtEnd(int width, int height, int rowsPerStrip)
{
    const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const int stripBytes = width * rowsPerStrip * 6;
    QByteArray tiff("II*\0", 4);
    tiff += QByteArray(4, '\0');
    const int pixels = tiff.size();
    tiff += QByteArray(width * height * 6, '\x55');
    const int bits = tiff.size();
    tiff += QByteArray("\x10\0\x10\0\x10\0", 6);
    int offsets = 0, counts = 0;
    if (strips > 1) {
        offsets = tiff.size();
        for (int i = 0; i < strips; ++i) {
            tiff += QByteArray(4, '\0');
            put32(tiff, offsets + 4 * i, uint32_t(pixels + i * stripBytes));
        }
        counts = tiff.size();
        for (int i = 0; i < strips; ++i) {
            tiff += QByteArray(4, '\0');
            put32(tiff, counts + 4 * i, uint32_t(std::min(stripBytes, width * 6 * (height - i * rowsPerStrip))));
        }
    }
    const struct {
        int tag, type, count;
        uint32_t value;
    } entries[] = {
        {256, 4, 1, uint32_t(width)}, {257, 4, 1, uint32_t(height)}, {258, 3, 3, uint32_t(bits)},
        {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, strips, strips > 1 ? uint32_t(offsets) : uint32_t(pixels)},
        {277, 3, 1, 3}, {278, 4, 1, uint32_t(rowsPerStrip)},
        {279, 4, strips, strips > 1 ? uint32_t(counts) : uint32_t(stripBytes)}, {284, 3, 1, 1},
    };
    const int ifd = tiff.size();
    put32(tiff, 4, uint32_t(ifd));
    tiff += QByteArray(2 + 12 * int(std::size(entries)) + 4, '\0');
    put16(tiff, ifd, int(std::size(entries)));
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const int e = ifd + 2 + 12 * int(i);
        put16(tiff, e, entries[i].tag);
        put16(tiff, e + 2, entries[i].type);
        put32(tiff, e + 4, uint32_t(entries[i].count));
        if (entries[i].type == 3 && entries[i].count == 1)
            put16(tiff, e + 8, int(entries[i].value));
        else
            put32(tiff, e + 8, entries[i].value);
    }
    return tiff;
}

} // namespace

// Measuring chooses among the header readers: the same types, in the same order, as the table
// the decoders are chosen from, so a file is measured as the type it is decoded as.
TEST(FileReading, HeaderReadersAreTheCodecTable)
{
    const auto& codecs = codecTable();
    const auto& readers = headerReaders();
    ASSERT_EQ(readers.size(), codecs.size());
    for (std::size_t i = 0; i < codecs.size(); ++i)
        EXPECT_STREQ(readers[i]->name, codecs[i]->name) << i;
    int files = 0;
    QDirIterator it(fixturePath(QString()), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray data = readFileBytes(path);
        FileBytes bytes;
        bytes.data = reinterpret_cast<const uint8_t*>(data.constData());
        bytes.size = std::size_t(data.size());
        bytes.suffix = QFileInfo(path).suffix().toLower();
        const Codec* codec = chooseCodec(bytes);
        const HeaderReader* reader = chooseReader(bytes);
        ASSERT_EQ(codec == nullptr, reader == nullptr) << qPrintable(path);
        if (codec) {
            EXPECT_STREQ(codec->name, reader->name) << qPrintable(path);
        }
        ++files;
    }
    EXPECT_GT(files, 200);
}

// Every fixture, made longer than the first read by junk after its end (which changes nothing
// for some types and everything for others), measures from its file as from its bytes.
TEST(FileReading, LongFilesMeasureAsTheirWholeBytes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    int files = 0;
    QDirIterator it(fixturePath(QString()), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QByteArray data = readFileBytes(source);
        if (data.isEmpty())
            continue;
        const QString suffix = QFileInfo(source).suffix();
        // Around the size of the first read too: a file just within it is read whole, one just
        // past it is claimed from its start.
        const auto paddedTo = [&data](qsizetype size) { return data + QByteArray(std::max<qsizetype>(0, size - data.size()), '\0'); };
        const struct {
            const char* name;
            QByteArray bytes;
        } variants[] = {
            {"as is", data},
            {"zeros after", data + QByteArray(200 * 1024, '\0')},
            {"text after", data + QByteArray(70 * 1024, 'x')},
            {"padded to 4096", paddedTo(4096)},
            {"padded to 4097", paddedTo(4097)},
        };
        for (const auto& v : variants) {
            const QString path = tmp.filePath(QStringLiteral("f%1.%2").arg(files++).arg(suffix));
            ASSERT_TRUE(writeFile(path, v.bytes));
            expectSameMeasure(path, v.bytes, source + QLatin1Char(' ') + QLatin1String(v.name));
            QFile::remove(path);
        }
    }
    EXPECT_GT(files, 200);
}

// Headers that reach past the first read: found by reading on, or failing as the bytes fail.
TEST(FileReading, HeadersPastTheFirstRead)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray jpeg = readFixture(QStringLiteral("jpg/blend.jpg"));
    ASSERT_FALSE(jpeg.isEmpty());
    const int firstSegmentEnd = 4 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5]));
    QByteArray pnm = "P6\n# " + QByteArray(100 * 1024, 'c') + "\n2 3\n255\n";
    pnm += QByteArray(2 * 3 * 3, '\x7F');
    const struct {
        const char* name;
        QByteArray bytes;
        int width, height;  // 0: must not measure
    } cases[] = {
        {"long.jpg", jpegWithComments(jpeg, 3, 40000), 400, 300},
        {"cut.jpg", jpegWithComments(jpeg, 3, 40000).left(100 * 1024), 0, 0},
        {"long.ppm", pnm, 2, 3},
        {"cut.ppm", pnm.left(90 * 1024), 0, 0},
        {"far.ico", iconWithFarEntry(100 * 1024), 48, 48},
        {"near.ico", iconWithFarEntry(0), 48, 48},
        {"long.gif", gifWithLongExtension(80 * 1024), 5, 7},
        // The frame header after stray bytes the marker walk steps over, past the first read.
        {"stray.jpg", jpeg.left(firstSegmentEnd) + QByteArray(6000, 'j') + jpeg.mid(firstSegmentEnd), 400, 300},
        // The orientation (sides swapped) from an EXIF block whose IFD0 lies far into it, after
        // long comments, and one whose frame header follows a long EXIF block.
        {"exif-far.jpg", jpegWithComments(jpeg.left(2) + exifSegment(6, 30000, 30100) + jpeg.mid(2), 2, 3000), 300, 400},
        {"exif-long.jpg", jpeg.left(2) + exifSegment(8, 8, 60000) + jpeg.mid(2), 300, 400},
        {"exif-cut.jpg", (jpeg.left(2) + exifSegment(6, 30000, 30100)).left(20000), 0, 0},
        // A TIFF's directory at the end of the file: one strip, then 1200 strips whose tables
        // are longer than a piece, then a file cut before its directory.
        {"end-ifd.tif", tiffWithDirectoryAtEnd(320, 240, 240), 320, 240},
        {"end-ifd-strips.tif", tiffWithDirectoryAtEnd(32, 1200, 1), 32, 1200},
        {"end-ifd-cut.tif", tiffWithDirectoryAtEnd(320, 240, 240).chopped(40), 0, 0},
    };
    for (const auto& c : cases) {
        const QString path = tmp.filePath(QLatin1String(c.name));
        ASSERT_TRUE(writeFile(path, c.bytes));
        const ImageInfo info = measureFile(path);
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        expectSameMeasure(path, c.bytes, QLatin1String(c.name));
    }
}

// Headers that straddle the end of the first read or of a later piece, byte by byte: a JPEG's
// frame header after a comment, a TIFF's directory after its pixels.
TEST(FileReading, HeadersAcrossPieceEdges)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray jpeg = readFixture(QStringLiteral("jpg/blend.jpg"));
    ASSERT_FALSE(jpeg.isEmpty());
    for (int each = 4050; each <= 4100; ++each) {
        for (const QByteArray& bytes : {jpegWithComments(jpeg, 1, each), jpegWithComments(jpeg, 2, each)}) {
            const QString path = tmp.filePath(QStringLiteral("edge%1.jpg").arg(each));
            ASSERT_TRUE(writeFile(path, bytes));
            EXPECT_EQ(measureFile(path).width, 400) << each;
            expectSameMeasure(path, bytes, QStringLiteral("jpeg comment %1").arg(each));
        }
    }
    // One strip of 1 x h pixels: the directory starts 8 + 6h + 6 bytes in, around 4096 and 8192.
    for (int h : {678, 679, 680, 681, 682, 1360, 1361, 1362, 1363}) {
        const QByteArray bytes = tiffWithDirectoryAtEnd(1, h, h);
        const QString path = tmp.filePath(QStringLiteral("edge%1.tif").arg(h));
        ASSERT_TRUE(writeFile(path, bytes));
        const ImageInfo info = measureFile(path);
        EXPECT_EQ(info.height, h);
        EXPECT_EQ(info.bitsPerPixel, 48) << h;
        expectSameMeasure(path, bytes, QStringLiteral("tiff height %1").arg(h));
    }
}

// A long file decodes from its file as from its bytes.
TEST(FileReading, LongFileDecodesAsItsBytes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray jpeg = jpegWithComments(readFixture(QStringLiteral("jpg/blend.jpg")), 2, 60000);
    const QString path = tmp.filePath(QStringLiteral("long.jpg"));
    ASSERT_TRUE(writeFile(path, jpeg));
    clearDecodeCache();
    const Decoded fromFile = decodeFile(path);
    const Decoded fromBytes = decodeBytes(reinterpret_cast<const uint8_t*>(jpeg.constData()), std::size_t(jpeg.size()), "jpg");
    ASSERT_FALSE(fromFile.image.isNull());
    EXPECT_EQ(fromFile.image, fromBytes.image);
    EXPECT_EQ(fromFile.info.width, 400);
}

// Only regular files are read; nothing blocks on a pipe.
TEST(FileReading, OnlyRegularFiles)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString fifo = tmp.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString empty = tmp.filePath(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(writeFile(empty, {}));
    const struct {
        QString path;
        const char* error;
    } cases[] = {
        {tmp.path(), "not a file"},
        {tmp.filePath(QStringLiteral("missing.jpg")), "not a file"},
        {fifo, "not a file"},
        {QString(), "not a file"},
        {empty, "empty file"},
    };
    for (const auto& c : cases) {
        QString measureError, decodeError;
        EXPECT_FALSE(measureFile(c.path, &measureError).isValid()) << qPrintable(c.path);
        EXPECT_EQ(measureError, QLatin1String(c.error)) << qPrintable(c.path);
        EXPECT_TRUE(decodeFile(c.path, {}, &decodeError).image.isNull()) << qPrintable(c.path);
        EXPECT_EQ(decodeError, QLatin1String(c.error)) << qPrintable(c.path);
    }
}
