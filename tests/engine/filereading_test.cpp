// Reading files for the codecs: measuring reads only the start of a long file when that start
// decides, so every long file must measure exactly as its whole bytes do; and the paths that are
// not regular files fail cleanly.

#include "Decode.h"
#include "Fixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace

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
        const struct {
            const char* name;
            QByteArray bytes;
        } variants[] = {
            {"as is", data},
            {"zeros after", data + QByteArray(200 * 1024, '\0')},
            {"text after", data + QByteArray(70 * 1024, 'x')},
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
