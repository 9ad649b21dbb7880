// Files that change or grow underneath the decoder: a file shortened while it is decoded fails
// cleanly (it was mapped once, and the read past its new end ended the process), and a small
// picture in front of a huge file reads no more than the picture can need.
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"
#include "measure/HeaderReaders.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace vv;
using namespace fixtures;

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Bytes this process has read with read() and pread() so far; -1 where the system does not say.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar: ");
    return at < 0 ? -1 : text.mid(at + 7, text.indexOf('\n', at) - at - 7).toLongLong();
}

// The types whose header bounds a decode's reading, with the bound of each.
struct Bounded {
    const char* folder;
    const HeaderReader* reader;
};
const Bounded kBounded[] = {
    {"jpg", &kJpgReader}, {"png", &kPngReader}, {"gif", &kGifReader},
    {"bmp", &kBmpReader}, {"pnm", &kPnmReader}, {"pcx", &kPcxReader},
};

} // namespace

// Another program rewrites the shown file in place, again and again (a copy over it, a sync
// tool), while it is decoded: every decode either gives a picture or fails with a reason; none
// reads past the file's new end.
TEST(ChangingFiles, AFileShortenedWhileItIsDecodedFailsCleanly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shown.bmp"));
    QImage picture(1400, 1100, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    ASSERT_TRUE(picture.save(path, "BMP"));
    const QByteArray whole = readFileBytes(path);
    ASSERT_GT(whole.size(), 4 << 20) << "large enough to have been mapped";
    const QImage expected = decodeFile(path).image;
    ASSERT_FALSE(expected.isNull());

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
        if (fd < 0)
            return;
        for (qint64 round = 0; !stop.load(); ++round) {
            // Cut to a varying length, then write the whole picture back in two halves.
            if (::ftruncate(fd, off_t(round * 7919 % (whole.size() / 2))) != 0)
                break;
            const qsizetype half = whole.size() / 2;
            if (::pwrite(fd, whole.constData(), size_t(half), 0) != half
                || ::pwrite(fd, whole.constData() + half, size_t(whole.size() - half), half) != whole.size() - half)
                break;
        }
        ::close(fd);
    });
    int decoded = 0, failed = 0;
    for (int i = 0; i < 200; ++i) {
        clearDecodeCache();
        QString error;
        const Decoded d = decodeFile(path, {}, &error);
        if (d.image.isNull()) {
            ++failed;
            EXPECT_FALSE(error.isEmpty());
        } else {
            // Bytes read while the other program cut them may have come back as zeros; the
            // picture is still a whole one of the file's size.
            ++decoded;
            EXPECT_EQ(d.image.size(), expected.size());
        }
    }
    stop.store(true);
    writer.join();
    EXPECT_EQ(decoded + failed, 200);
}

// Real files are never cut: for every fixture of these types the bound read from its start is
// at least the whole file.
TEST(ReadBounds, NoRealFileIsCut)
{
    int checked = 0;
    for (const Bounded& type : kBounded) {
        QDirIterator it(fixturePath(QString::fromLatin1(type.folder)), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray data = readFileBytes(path);
            const QByteArray start = data.left(64 * 1024);
            const std::size_t bound = type.reader->readBound(bytesOf(start, QFileInfo(path).suffix()));
            EXPECT_TRUE(bound == 0 || bound >= std::size_t(data.size())) << path.toStdString() << " " << bound;
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

// A small picture of each bounded type at the front of a file of a few gigabytes (sparse, so it
// costs no disk): it decodes as the picture alone does, reading a small part of the file.
TEST(ReadBounds, ASmallPictureInFrontOfAHugeFileReadsLittle)
{
    QTemporaryDir dir;
    const char* pictures[] = {"jpg/rgb420.jpg", "jpg/progressive.jpg", "png/rgba32.png", "gif/bits8.gif",
                              "bmp/bits24.bmp", "bmp/bits8.bmp", "pnm/p6.ppm", "pnm/p3.ppm", "pcx/col8.pcx"};
    constexpr qint64 kHuge = qint64(3) << 30;
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        const QString original = fixturePath(QString::fromLatin1(name));
        const QString path = dir.filePath(QFileInfo(original).fileName());
        ASSERT_TRUE(writeFile(path, readFileBytes(original)));
        {
            QFile grow(path);
            ASSERT_TRUE(grow.resize(kHuge));
        }
        clearDecodeCache();
        const QImage expected = decodeFile(original).image;
        ASSERT_FALSE(expected.isNull());
        clearDecodeCache();
        const qint64 before = bytesReadSoFar();
        QString error;
        const Decoded d = decodeFile(path, {}, &error);
        const qint64 read = bytesReadSoFar() - before;
        EXPECT_EQ(d.image, expected) << qPrintable(error);
        if (before >= 0) {
            EXPECT_LT(read, qint64(128) << 20);
        }
        QFile::remove(path);
    }
}

// A worker that waits for room in the decoding budget has read only the start of its file: the
// bytes of many waiting workers are not held outside the budget.
TEST(ReadBounds, AWaitingDecodeHasReadOnlyTheStartOfItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.bmp"));
    QImage picture(1400, 1100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path, "BMP"));
    DecodeBudget budget(1 << 20, 2);
    DecodeBudget::Share elsewhere = budget.acquire(1 << 20);
    const qint64 before = bytesReadSoFar();
    Decoded d;
    std::thread worker([&] { d = decodeFile(path, {}, BudgetedDecode{budget, 1, {}, nullptr}); });
    while (budget.waiting() < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const qint64 whileWaiting = bytesReadSoFar() - before;
    elsewhere.release();
    worker.join();
    EXPECT_EQ(d.image.size(), QSize(1400, 1100));
    if (before >= 0) {
        EXPECT_LE(whileWaiting, 64 * 1024 + 4096); // the start, and the reads of /proc/self/io
        EXPECT_GE(bytesReadSoFar() - before, qint64(QFileInfo(path).size()));
    }
}
