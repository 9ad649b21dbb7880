#include "Prefetch.h"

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
    Prefetcher prefetcher(2);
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
    Prefetcher prefetcher(1);
    QList<ViewRequest> requests;
    for (int i = 0; i < 6; ++i) {
        requests.append({makePicture(dir, QStringLiteral("s%1.png").arg(i), 1600, 1200), QSize(200, 150), 1.0f, false, {}});
        prefetcher.prefetch(requests.last());
    }
    prefetcher.stop();
    for (const ViewRequest& r : requests)
        EXPECT_EQ(prefetcher.get(r).shownSize, QSize(200, 150)) << r.path.toStdString();
}
