#include "ThumbnailPage.h"

#include "Decode.h"
#include "Formatting.h"
#include "Paths.h"
#include "PixelOps.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace vv {

QPoint ThumbnailPage::Grid::cellOrigin(int i) const
{
    if (columns <= 0 || i < 1)
        return {};
    const int row = (i - 1) / columns, column = (i - 1) % columns;
    const int rowStart = 1 + row * columns;
    // As designed: with one column this puts the first row at 81, not 1.
    return {8 + kPitchX * column, kPitchY * (rowStart / columns) + 1};
}

ThumbnailPage::Grid ThumbnailPage::gridFor(QSize client, int scrollBarWidth, int statusBarHeight)
{
    Grid g;
    g.columns = std::max(0, (client.width() - scrollBarWidth - 10) / kPitchY);
    g.rows = std::max(0, (client.height() - statusBarHeight - 10) / kPitchY);
    return g;
}

namespace {

DecodeRequest thumbnailRequest(const JpegDecodeOptions& jpeg)
{
    DecodeRequest request;
    request.cover = QSize(ThumbnailPage::kThumbnailSize, ThumbnailPage::kThumbnailSize);
    request.jpeg = jpeg;
    request.fullUpTo = 0; // reduced to the cell as soon as it is decoded, whatever its size
    return request;
}

QImage thumbnailOf(const Decoded& decoded)
{
    if (decoded.image.isNull())
        return {};
    return makeThumbnail(decoded.image, ThumbnailPage::kThumbnailSize, false); // flat, as the viewer asks for it
}

} // namespace

QImage ThumbnailPage::makeThumbnailOf(const QString& path, const JpegDecodeOptions& jpeg)
{
    return thumbnailOf(decodeFile(path, thumbnailRequest(jpeg)));
}

QImage ThumbnailPage::makeThumbnailOf(const QString& path, const JpegDecodeOptions& jpeg, const BudgetedDecode& within)
{
    return thumbnailOf(decodeFile(path, thumbnailRequest(jpeg), within));
}

ThumbnailPage::Info ThumbnailPage::infoOf(const QString& path, int position, int count)
{
    // The file's own header: the main view's picture is another one.
    const ImageInfo info = measureFile(path);
    const QFileInfo file(path);
    Info out;
    out.name = FileNameOnly(path);
    out.size = QStringLiteral("%1 X %2 X %3").arg(info.width).arg(info.height).arg(info.bitsPerPixel);
    out.bytes = fileSizeText(file.isFile() ? file.size() : 0);
    out.position = fileSizeText(position) + QStringLiteral(" of ")
                   + fileSizeText(count);
    return out;
}

ThumbnailPage::ThumbnailPage(int threads, QObject* parent, DecodeBudget* budget)
    : QObject(parent)
    , generation_(std::make_shared<std::atomic<int>>(0))
    , budget_(budget ? budget : &programDecodeBudget())
    , pool_(new QThreadPool(this))
{
    pool_->setMaxThreadCount(threads > 0 ? threads : std::max(2, QThread::idealThreadCount()));
    // The program ends with its event loop, and the viewer may still be filling then (its modal
    // loop ends with the program's): the process's teardown must not meet a running decode.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ThumbnailPage::stop);
}

ThumbnailPage::~ThumbnailPage()
{
    stop(); // a running job still posts to this page
}

void ThumbnailPage::stop()
{
    cancel();
    pool_->waitForDone();
}

bool ThumbnailPage::isWorking() const
{
    return pool_->activeThreadCount() > 0;
}

void ThumbnailPage::cancel()
{
    ++*generation_;
    pool_->clear();
    pending_ = 0;
    budget_->wake(); // a job waiting for its share sees that its page is gone
}

void ThumbnailPage::fill(int startIndex, int cellsPerPage)
{
    cancel();
    startIndex_ = std::max(0, startIndex);
    cells_.clear();
    const int n = std::clamp(count() - startIndex_, 0, std::max(0, cellsPerPage));
    cells_.resize(n);
    const int generation = *generation_;
    for (int i = 1; i <= n; ++i) {
        Cell& c = cells_[i - 1];
        c.path = entries_.at(entryOf(i));
        c.name = FileNameOnly(c.path);
        if (!FileExists(c.path)) {
            c.state = CellState::Missing;
            continue;
        }
        c.state = CellState::Waiting;
        c.picture = placeholder_;
        ++pending_;
        pool_->start([this, generation, i, path = c.path, jpeg = jpeg_, current = generation_, budget = budget_] {
            const auto gone = [current, generation] { return current->load() != generation; };
            if (gone())
                return; // the page has changed: nobody waits for this cell any more
            const QImage thumbnail = makeThumbnailOf(path, jpeg, BudgetedDecode{*budget, 1, gone, nullptr});
            if (*current != generation)
                return;
            QMetaObject::invokeMethod(this, [this, generation, i, thumbnail] { deliver(generation, i, thumbnail); },
                                      Qt::QueuedConnection);
        });
    }
    if (pending_ == 0)
        QMetaObject::invokeMethod(this, [this, generation] {
            if (*generation_ == generation)
                emit filled();
        }, Qt::QueuedConnection);
}

void ThumbnailPage::deliver(int generation, int i, const QImage& picture)
{
    if (generation != *generation_ || i < 1 || i > cellCount())
        return;
    Cell& c = cells_[i - 1];
    c.state = picture.isNull() ? CellState::Broken : CellState::Ready;
    c.picture = picture;
    --pending_;
    emit cellReady(i);
    if (pending_ == 0)
        emit filled();
}

bool ThumbnailPage::waitUntilFilled(int timeoutMs)
{
    if (isFilling()) {
        QEventLoop loop;
        connect(this, &ThumbnailPage::filled, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !isFilling();
}

} // namespace vv
