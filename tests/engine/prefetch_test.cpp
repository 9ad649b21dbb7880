#include "Decode.h"
#include "PixelOps.h"
#include "Prefetch.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vv;

namespace {
QString makePicture(const QTemporaryDir& dir, const QString& name, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(img.save(path, "PNG"));
    return path;
}

void put(QByteArray& b, int at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A run-length BMP of side x side pixels in horizontal bands of red and blue: a picture of many
// megapixels in a file of a few hundred kilobytes.
QString makeRunLengthBmp(const QTemporaryDir& dir, const QString& name, int side)
{
    QByteArray rows;
    for (int y = 0; y < side; ++y) {
        const char colour = char(((side - 1 - y) / 1000) % 2); // rows are stored bottom first
        for (int left = side; left > 0; left -= 255) {
            rows += char(std::min(left, 255));
            rows += colour;
        }
        rows += QByteArray("\0\0", 2); // end of line
    }
    rows += QByteArray("\0\1", 2); // end of picture
    QByteArray bmp(14 + 40 + 256 * 4, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(bmp, 2, uint32_t(bmp.size() + rows.size()), 4);
    put(bmp, 10, uint32_t(bmp.size()), 4);
    put(bmp, 14, 40, 4);
    put(bmp, 18, uint32_t(side), 4);
    put(bmp, 22, uint32_t(side), 4);
    put(bmp, 26, 1, 2);
    put(bmp, 28, 8, 2);
    put(bmp, 30, 1, 4); // RLE8
    put(bmp, 34, uint32_t(rows.size()), 4);
    put(bmp, 54, 0x00FF0000, 4); // red
    put(bmp, 58, 0x000000FF, 4); // blue
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bmp + rows) == bmp.size() + rows.size());
    return path;
}
} // namespace

TEST(Prefetch, PreparedPictureIsScaledToItsShownSize)
{
    QTemporaryDir dir;
    const QString path = makePicture(dir, QStringLiteral("a.png"), 900, 700);
    struct Case { float zoom; bool stretch; QSize shown; };
    const Case cases[] = {{1.0f, false, {386, 300}}, {0.25f, false, {225, 175}}, {1.0f, true, {400, 300}}};
    for (const Case& c : cases) {
        const PreparedPicture p = preparePicture({path, QSize(400, 300), c.zoom, c.stretch, {}});
        EXPECT_EQ(p.shownSize, c.shown);
        EXPECT_EQ(p.shown.size(), c.shown);
        EXPECT_EQ(p.decoded.info.width, 900); // the stored size, whatever was decoded
    }
}

TEST(Prefetch, BackgroundJobIsTakenInsteadOfDecodingAgain)
{
    QTemporaryDir dir;
    const QString path = makePicture(dir, QStringLiteral("b.png"), 1200, 800);
    DecodeBudget budget;
    Prefetcher prefetcher(2, &budget);
    const ViewRequest request{path, QSize(300, 200), 1.0f, false, {}};
    prefetcher.prefetch(request);
    const PreparedPicture p = prefetcher.get(request);
    EXPECT_EQ(p.shownSize, QSize(300, 200));
    EXPECT_FALSE(p.shown.isNull());

    // A file that cannot be decoded comes back empty, with a reason.
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nothing");
    f.close();
    const ViewRequest badRequest{bad, QSize(300, 200), 1.0f, false, {}};
    prefetcher.prefetch(badRequest);
    const PreparedPicture empty = prefetcher.get(badRequest);
    EXPECT_TRUE(empty.decoded.image.isNull());
    EXPECT_TRUE(empty.shown.isNull());
    EXPECT_FALSE(empty.error.isEmpty());
    prefetcher.clear();
}

// Stopping drops what has not started and waits for what runs; every request is still answered
// afterwards (a dropped job is prepared by the caller, never waited for).
TEST(Prefetch, StopLeavesNoWorkerAndNoRequestWaitingForever)
{
    QTemporaryDir dir;
    DecodeBudget budget;
    Prefetcher prefetcher(1, &budget);
    QList<ViewRequest> requests;
    for (int i = 0; i < 6; ++i) {
        requests.append({makePicture(dir, QStringLiteral("s%1.png").arg(i), 1600, 1200), QSize(200, 150), 1.0f, false, {}});
        prefetcher.prefetch(requests.last());
    }
    prefetcher.stop();
    for (const ViewRequest& r : requests)
        EXPECT_EQ(prefetcher.get(r).shownSize, QSize(200, 150)) << r.path.toStdString();
}

// Of the pictures prepared, only the shown one may be held whole: neighbours prepared ahead are
// kept at pane size, and so is a shown picture of more than about 64 megapixels.
TEST(Prefetch, NeighboursAndHugePicturesAreHeldAtPaneSize)
{
    QTemporaryDir dir;
    DecodeBudget budget;
    Prefetcher prefetcher(2, &budget);
    const QString photo = makePicture(dir, QStringLiteral("photo.png"), 1200, 800);
    const ViewRequest neighbour{photo, QSize(300, 200), 1.0f, false, {}};
    prefetcher.prefetch(neighbour);
    const PreparedPicture ahead = prefetcher.get(neighbour);
    EXPECT_EQ(ahead.decoded.image.size(), QSize(300, 200));
    EXPECT_EQ(ahead.decoded.info.width, 1200);
    EXPECT_EQ(ahead.shown.size(), QSize(300, 200));

    // Shown without having been prepared ahead: held whole, for the commands that need it.
    clearDecodeCache();
    const PreparedPicture shown = prefetcher.get({photo, QSize(301, 200), 1.0f, false, {}});
    EXPECT_EQ(shown.decoded.image.size(), QSize(1200, 800));

    // 8193 x 8193 is just over 64 megapixels: held at pane size even when shown.
    const QString huge = makeRunLengthBmp(dir, QStringLiteral("huge.bmp"), 8193);
    clearDecodeCache();
    const PreparedPicture large = prefetcher.get({huge, QSize(400, 300), 1.0f, false, {}});
    EXPECT_EQ(large.decoded.image.size(), QSize(300, 300));
    EXPECT_EQ(large.decoded.info.width, 8193);
    EXPECT_EQ(large.decoded.info.height, 8193);
    EXPECT_EQ(large.decoded.image.pixel(150, 10), qRgb(255, 0, 0));
    EXPECT_EQ(large.decoded.image.pixel(150, 60), qRgb(0, 0, 255));
    EXPECT_EQ(budget.bytesInUse(), 0) << "every decode gave its room back";
}

// Jobs waiting for room in a budget that someone else holds still stop, and the requests are
// answered afterwards.
TEST(Prefetch, StopEndsJobsWaitingForTheBudget)
{
    QTemporaryDir dir;
    DecodeBudget budget(1 << 20, 2);
    DecodeBudget::Share everything = budget.acquire(1 << 20, 2);
    Prefetcher prefetcher(2, &budget);
    QList<ViewRequest> requests;
    for (int i = 0; i < 3; ++i) {
        requests.append({makePicture(dir, QStringLiteral("w%1.png").arg(i), 640, 480), QSize(160, 120), 1.0f, false, {}});
        prefetcher.prefetch(requests.last());
    }
    while (budget.waiting() < 2)
        QThread::msleep(1);
    prefetcher.stop();
    EXPECT_EQ(budget.waiting(), 0);
    // Dropping a job that waits lets it go as well.
    prefetcher.prefetch(requests[0]);
    while (budget.waiting() < 1)
        QThread::msleep(1);
    prefetcher.keepOnly({});
    while (budget.waiting() > 0)
        QThread::msleep(1);
    everything.release();
    for (const ViewRequest& r : requests)
        EXPECT_EQ(prefetcher.get(r).shownSize, QSize(160, 120)) << r.path.toStdString();
}
