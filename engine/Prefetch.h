#pragma once
// Pictures prepared for the main view: decoded for the pane (a reduced decode where the codec
// can) and scaled to exactly the size they are shown at. Neighbours of the current entry are
// prepared ahead in worker threads, so stepping through a list only swaps pictures; they are
// kept at pane size, so that of the pictures prepared only the shown one can be held whole.
#include "DecodeBudget.h"
#include "ImageTypes.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QThreadPool;

namespace vv {

struct ViewRequest {
    QString path;
    QSize box;            // the pane's inner size
    float zoom = 1.0f;
    bool stretch = false;
    JpegDecodeOptions jpeg;
    bool operator==(const ViewRequest&) const = default;
};

struct PreparedPicture {
    Decoded decoded;      // the pane-size decode; info is the stored size and depth
    QImage shown;         // decoded.image scaled to `shownSize` (null when the decode failed)
    QSize shownSize;      // the zoomed, fitted (or stretched) size
    QString error;
};

// The zoomed size fitted to the box, or the box itself when stretching.
QSize viewSize(const ImageInfo& info, QSize box, float zoom, bool stretch);

// Decodes and scales one picture for the view (any thread). A picture of up to about 64
// megapixels keeps its full-size decode (the shown picture may be held whole); a larger one, or
// any picture when `paneSizeOnly`, is decoded at pane size or reduced to it at once.
PreparedPicture preparePicture(const ViewRequest& request, bool paneSizeOnly = false);

class Prefetcher {
public:
    // Decodes draw on `budget` (the program's shared one when none is given), the workers' as
    // workers and the calling thread's for their bytes only.
    explicit Prefetcher(int threads = 0, DecodeBudget* budget = nullptr);
    ~Prefetcher();

    // The prepared picture: taken from a finished job, waited for when a worker is on it, or
    // prepared on the calling thread (which may hold it whole).
    PreparedPicture get(const ViewRequest& request);
    // Starts preparing in the background, at pane size, unless it is done or under way.
    void prefetch(const ViewRequest& request);
    // Forgets finished pictures other than these (running jobs finish and are dropped later).
    void keepOnly(const QList<ViewRequest>& wanted);
    void clear();
    // Forgets every picture of one file, under any of its names (a program wrote it: its size and
    // time need not change); running jobs finish and are dropped.
    void forget(const QString& path);
    // Drops the work not started and waits for the running jobs: before the process's static
    // objects go (the codec table among them), no worker may still be decoding.
    void stop();

private:
    struct Job {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QString path;
        bool stopped = false;            // ended while it waited for the budget: nothing prepared
        std::atomic<bool> dropped{false}; // nobody wants it any more
        PreparedPicture result;
    };
    static QString keyOf(const ViewRequest& r);
    std::mutex mutex_;
    QHash<QString, std::shared_ptr<Job>> jobs_;
    DecodeBudget* budget_ = nullptr;
    std::atomic<bool> stopping_{false};
    QThreadPool* pool_ = nullptr;
};

} // namespace vv
