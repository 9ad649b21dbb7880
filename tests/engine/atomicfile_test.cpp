// The one write helper: a whole file replaces the old one or nothing changes, whatever way the
// bytes come (one block, many small writes, an encoder's stream), with the system's reason when the
// disk refuses them; and the report appends, taken back to the last whole record.
#include "AtomicFile.h"
#include "FileSizeLimit.h"
#include "JpegWriter.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace vv;
using vvtest::fileTooLargeReason;
using vvtest::LimitedRun;
using vvtest::namesIn;
using vvtest::runWithFileSizeLimit;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeOld(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

// A picture that compresses badly, so a JPEG of it takes many of the writer's blocks.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

struct WriteCase {
    const char* what;
    qint64 limit;
    // Writes the new contents into an open file; false when a write failed.
    std::function<bool(AtomicFile&)> write;
};

// Each way of writing meets a disk that fills: the write or the commit fails with the system's
// reason, the old file is whole, and nothing is left beside it.
TEST(AtomicFile, AFullDiskKeepsTheOldFileAndGivesTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Vistrel-Viewer.Cfg"));
    const QByteArray old = "the old settings\r\n";
    const WriteCase cases[] = {
        // Far below the toolkit's 16 KB buffer: the failure used to surface only at the unchecked flush.
        {"one small block", 100, [](AtomicFile& f) { return f.write(pattern(1000)); }},
        {"nothing fits", 0, [](AtomicFile& f) { return f.write(pattern(10)); }},
        {"many small writes", 3000,
         [](AtomicFile& f) {
             for (int i = 0; i < 100; ++i)
                 if (!f.write(pattern(50)))
                     return false;
             return true;
         }},
        {"one large block", 100000, [](AtomicFile& f) { return f.write(pattern(1 << 20)); }},
        {"a block that ends on the limit, then one byte", 4096,
         [](AtomicFile& f) { return f.write(pattern(4096)) && f.write("x"); }},
        {"a BMP streamed by the encoder", 5000,
         [](AtomicFile& f) { return writeImage(f, noise(200, 100), "bmp"); }},
        {"a JPEG over many blocks", 150000,
         [](AtomicFile& f) { return writeJpeg(f, noise(600, 600), JpegSaveOptions{100, 100, false}); }},
        {"a JPEG within its first block", 500,
         [](AtomicFile& f) { return writeJpeg(f, noise(64, 64), JpegSaveOptions{100, 100, false}); }},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeOld(path, old);
        const LimitedRun run = runWithFileSizeLimit(c.limit, [&](QString& text) {
            AtomicFile file(path);
            if (!file.open()) {
                text = QStringLiteral("open: ") + file.reason();
                return true;
            }
            const bool written = c.write(file);
            const bool committed = file.commit();
            text = file.reason();
            // Every write after the first failure fails too, and so does the commit.
            return written || committed || !file.failed() || file.write("more");
        });
        ASSERT_TRUE(run.ranToEnd);
        EXPECT_FALSE(run.ok) << run.text.toStdString();
        EXPECT_EQ(run.text, fileTooLargeReason());
        EXPECT_EQ(readBytes(path), old);
        EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Vistrel-Viewer.Cfg")});
    }
}

// Without a full disk: the bytes replace the old file, a new file appears, and a file dropped
// before its commit (cancelled, or its object gone) leaves the old one and nothing beside it.
TEST(AtomicFile, WholeFilesReplaceAndDroppedOnesLeaveNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Report.Html"));
    QString reason;
    ASSERT_TRUE(saveFileAtomically(path, "first", &reason)) << reason.toStdString();
    ASSERT_TRUE(saveFileAtomically(path, pattern(100000), &reason)) << reason.toStdString();
    EXPECT_EQ(readBytes(path), pattern(100000));
    ASSERT_TRUE(saveFileAtomically(path, QByteArray(), &reason)) << reason.toStdString();
    EXPECT_EQ(readBytes(path), QByteArray());
    writeOld(path, "old");

    {
        AtomicFile dropped(path);
        ASSERT_TRUE(dropped.open());
        ASSERT_TRUE(dropped.write("never committed"));
    }
    EXPECT_EQ(readBytes(path), QByteArray("old"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Report.Html")});

    AtomicFile refused(path);
    ASSERT_TRUE(refused.open());
    ASSERT_TRUE(refused.write("half a picture"));
    refused.cancel(QStringLiteral("the encoder gave up"));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("Report.Html")}); // gone at once
    EXPECT_FALSE(refused.commit());
    EXPECT_EQ(refused.reason(), QStringLiteral("the encoder gave up"));
    EXPECT_EQ(readBytes(path), QByteArray("old"));

    // Nowhere to write: the system's reason, not the toolkit's "Unknown error".
    EXPECT_FALSE(saveFileAtomically(dir.filePath(QStringLiteral("missing/x")), "x", &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_NE(reason, QStringLiteral("Unknown error"));
}

// Records appended one by one; one that the disk cuts short is taken back, so the file ends with
// the last whole record, and later records that fit still go in.
TEST(AppendFile, AShortAppendIsTakenBackToTheLastWholeRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Report.Txt"));
    writeOld(path, "head\r\n");
    const LimitedRun run = runWithFileSizeLimit(30, [&](QString& text) {
        writing::AppendFile file;
        const std::string name = QFile::encodeName(path).toStdString();
        if (const int error = file.open(name)) {
            text = systemErrorText(error);
            return false;
        }
        const int first = file.append("0,record\r\n", 10);           // 16 bytes in all
        const int second = file.append("1,a longer record\r\n", 19); // would pass 30
        text = systemErrorText(second);
        const int third = file.append("2,fits\r\n", 8); // 24 bytes in all
        return first == 0 && second != 0 && third == 0;
    });
    ASSERT_TRUE(run.ranToEnd);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.text, fileTooLargeReason());
    EXPECT_EQ(readBytes(path), QByteArray("head\r\n0,record\r\n2,fits\r\n"));

    writing::AppendFile missing;
    EXPECT_EQ(missing.open(QFile::encodeName(dir.filePath(QStringLiteral("not there"))).toStdString()), ENOENT);
    EXPECT_NE(missing.append("x", 1), 0);
}

} // namespace
