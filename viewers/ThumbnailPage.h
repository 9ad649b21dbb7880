#pragma once
// One page of the thumbnail viewer without widgets: which display-list entries it shows, where
// its cells lie, each cell's state, and the thumbnails made for them on worker threads. Showing
// another page cancels what is left of the old page's work, so paging never queues behind itself.
// The workers draw on a decoding budget shared with the program's other decoding workers, so a
// page of huge pictures decodes as many at once as memory allows, and no more.
#include "Decode.h"
#include "ImageTypes.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <memory>

class QThreadPool;

namespace vv {

class ThumbnailPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kThumbnailSize = 80; // the thumbnails' size in pixels
    static constexpr int kCellBox = 81;       // a cell's picture box (it stretches the thumbnail)
    static constexpr int kPitchX = 82;        // cells lie 82 pixels apart across...
    static constexpr int kPitchY = 80;        // ...and 80 down

    // The grid of a client area: columns and rows of 80 pixels after a 10-pixel margin, beside the
    // scroll bar and above the status bar.
    struct Grid {
        int columns = 0;
        int rows = 0;
        int cellsPerPage() const { return columns * rows; }
        // Top-left corner of cell i (1-based) of a page of `cells`.
        QPoint cellOrigin(int i) const;
    };
    static Grid gridFor(QSize client, int scrollBarWidth, int statusBarHeight);

    enum class CellState {
        Waiting, // laid out, its thumbnail not made yet: shows the placeholder
        Ready,   // shows its thumbnail
        Missing, // the file is not there: no picture, only the name
        Broken,  // the file is there but cannot be read: no picture, only the name
    };
    struct Cell {
        QString path;
        QString name;   // the file name as the label shows it
        CellState state = CellState::Waiting;
        QImage picture; // the thumbnail, the placeholder while waiting, null otherwise
    };

    // The 80-pixel thumbnail of a file (any thread), null when it cannot be read. JPEG files are
    // decoded at the smallest DCT scale that still covers it; pictures of the other types are
    // reduced as soon as they are decoded, so no full-size picture outlives its decode.
    static QImage makeThumbnailOf(const QString& path, const JpegDecodeOptions& jpeg = {});
    // The same within a budget (see decodeFile).
    static QImage makeThumbnailOf(const QString& path, const JpegDecodeOptions& jpeg, const BudgetedDecode& within);

    // The status-bar facts of list position p (1-based) of `count`, read from the file itself.
    struct Info {
        QString name;     // "Photo.jpg"
        QString size;     // "640 X 480 X 24"; "0 X 0 X 0" when unreadable
        QString bytes;    // "1,234,567"; nothing for 0 bytes or no file
        QString position; // "1,234 of 2,000"
    };
    static Info infoOf(const QString& path, int position, int count);

    // The workers' decodes draw on `budget`; the program's shared one when none is given.
    explicit ThumbnailPage(int threads = 0, QObject* parent = nullptr, DecodeBudget* budget = nullptr);
    ~ThumbnailPage() override;

    void setEntries(const QStringList& entries) { entries_ = entries; }
    const QStringList& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    void setJpegOptions(const JpegDecodeOptions& jpeg) { jpeg_ = jpeg; }
    void setPlaceholder(const QImage& picture) { placeholder_ = picture; }

    // Lays out the page that starts at entry startIndex (0-based): up to cellsPerPage cells, ending
    // at the last entry; missing files are known at once, the others wait for their thumbnails,
    // which are made in cell order. The previous page's remaining work is dropped.
    void fill(int startIndex, int cellsPerPage);
    // Drops the remaining work of the current page (its waiting cells stay waiting). Jobs under
    // way finish on their own and report nothing.
    void cancel();
    // Drops the remaining work and waits for the jobs under way. The page does this by itself
    // when the application's event loop ends: no worker may outlive the program's teardown.
    void stop();
    bool isFilling() const { return pending_ > 0; }
    // Whether a job still runs on a worker (after a cancel, until it ends).
    bool isWorking() const;

    int startIndex() const { return startIndex_; }
    int cellCount() const { return int(cells_.size()); }
    const Cell& cell(int i) const { return cells_.at(i - 1); } // 1-based
    // The 0-based display-list entry of cell i.
    int entryOf(int i) const { return startIndex_ + i - 1; }

    // Runs the event loop until the page is filled or the time is up (bench and tests).
    bool waitUntilFilled(int timeoutMs);

signals:
    void cellReady(int cell);
    void filled();

private:
    void deliver(int generation, int cell, const QImage& picture);

    QStringList entries_;
    JpegDecodeOptions jpeg_;
    QImage placeholder_;
    QVector<Cell> cells_;
    int startIndex_ = 0;
    int pending_ = 0;
    // Shared with the workers: a job whose page is no longer current ends without decoding.
    std::shared_ptr<std::atomic<int>> generation_;
    DecodeBudget* budget_ = nullptr;
    QThreadPool* pool_ = nullptr;
};

} // namespace vv
