#pragma once
// The statistics scan without its window: it walks a copy of the display list, measures each
// file from its header, counts it by type, size class and colour class (each behind its own
// switch) and makes the entry record that the report files and the report grid receive.
//
// The scan itself, its rules and its texts are the statistics core's (core/ScanCore.h, in plain
// C++); this is that core with the toolkit's strings around it.
#include "ImageTypes.h"
#include "ScanCore.h"
#include "ScanRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace vv {

struct PreferenceValues;
namespace measure {
class MeasureSession;
}

namespace stats {

// The file type a path counts under (ScanRules.h).
int fileTypeOf(const QString& path);

// A count as the boxes show it: its digits after one blank, where a minus sign would stand.
QString blankForm(qint64 n);
// "#,###": grouped with the locale's separator; 0 gives "".
QString groupedText(qint64 n);

// One scanned display-list entry, as the report files and the grid show it.
struct EntryRecord {
    int index = 0;          // 0-based position in the display list
    QString path;           // the entry itself (the real path: links are made from it)
    QString drive;          // always empty on this system
    QString folder;         // up to and including the last "/"
    QString fileName;
    QString depthText;      // "24 bpp"; empty when nothing was measured
    QString dimensionText;  // "640 x 480"; empty when nothing was measured
    QString sizeText;       // "123,456"; empty for 0 bytes or when sizes are not counted
    bool operator==(const EntryRecord&) const = default;
};

// The record as the core's texts, and back (the path kept as given).
EntryTexts entryTexts(const EntryRecord& record);
EntryRecord entryRecord(const EntryTexts& texts, const QString& path);

// What one entry gave: its measurement (when depths are counted) and its size (when sizes are).
EntryRecord makeEntryRecord(int index, const QString& path, const ImageInfo& measured, qint64 size);

// Measures a file from its header; an invalid result means it could not be read. It may be
// called from several threads at once. An empty one stands for the header measure through the
// scan's own measuring session, which also finds each file's size in the same look-up.
using MeasureFunction = std::function<ImageInfo(const QString& path)>;
MeasureFunction headerMeasure();

// What the scan learns of one file on disk, under its switches: the header's size and depth
// (nothing measured when it cannot be read) and the length in bytes (0 for a missing file).
struct EntryFacts {
    ImageInfo measured;
    qint64 size = 0;
};
EntryFacts probeEntry(const QString& path, const ScanOptions& options, const MeasureFunction& measure);
// The same through a measuring session (an empty `measure` above).
EntryFacts probeEntry(const QString& path, const ScanOptions& options, measure::MeasureSession& session);

// An entry's text record and HTML block for the report files (ReportFiles.h), made with its record.
struct ReportPieces {
    QByteArray text;
    QByteArray html;
};

class StatisticsScan {
public:
    // Works on its own copy of the entries, so a change of the display list cannot reach it.
    // With threads > 0, that many workers read the files ahead of the scan (at most 256
    // entries ahead) and make their records; the counting still goes entry by entry, in list
    // order. With reportPieces, the workers make each entry's report pieces too.
    StatisticsScan(QStringList entries, ScanOptions options, MeasureFunction measure = {},
                   int threads = defaultThreads(), bool reportPieces = false);
    ~StatisticsScan();
    StatisticsScan(const StatisticsScan&) = delete;
    StatisticsScan& operator=(const StatisticsScan&) = delete;
    static int defaultThreads() { return defaultScanThreads(); }

    int count() const { return int(entries_.size()); }
    // Entries done so far; the next one to scan.
    int position() const { return core_->position(); }
    bool atEnd() const { return core_->atEnd(); }
    QString pathAt(int i) const { return entries_.value(i); }

    // Scans the next entry and returns its record; *pieces (if given) gets its report pieces.
    // Only when !atEnd().
    EntryRecord next(ReportPieces* pieces = nullptr);
    // Lets the readers go (a stopped scan reads no further); later entries are read in place.
    void stopReading() { core_->stopReading(); }

    const ScanCounts& counts() const { return core_->counts(); }
    const ScanOptions& options() const { return core_->options(); }
    // The progress bar after the last entry done: 0 for the first, 100 for the last. A single
    // entry is done at once: 100. -1 before the first entry.
    int progressValue() const { return core_->progressValue(); }

private:
    const QStringList entries_;
    const MeasureFunction measure_;
    std::unique_ptr<ScanCore> core_;
};

} // namespace stats
} // namespace vv
