#pragma once
// The statistics scan in plain C++: it walks a copy of the display list, measures each file from
// its header, counts it by type, size class and colour class (each behind its own switch) and
// makes the entry's texts and its report bytes. The statistics window's scan is this with the
// toolkit's strings around it; the static vv-bench runs it alone.
#include "ReportText.h"
#include "ScanRules.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vv {
namespace measure {
class MeasureSession;
}

namespace stats {

// What one entry's file gives under the switches, when the caller measures itself: `index` is the
// entry's place in the list. It may be called from several threads at once.
using ProbeFunction = std::function<ScanFacts(int index, const std::string& path)>;

// The facts of one file through a measuring session: links followed, the size from the same
// look-up, a hidden name (one starting with ".") sized 0 as a file that is not there, nothing
// measured as 0 x 0 at depth 0.
ScanFacts probeEntry(const std::string& path, const ScanOptions& options, measure::MeasureSession& session);

// The readers the scan starts: the CPUs this process may run on, 1 to 4.
int defaultScanThreads();

class FactsAhead;

class ScanCore {
public:
    struct Setup {
        std::vector<std::string> entries; // a copy of the display list, UTF-8
        ScanOptions options;
        std::string groupSeparator = ",";  // between thousands in the size texts
        // With threads > 0, that many workers read the files ahead of the scan (at most
        // 256 entries ahead) and make their texts; the counting still goes entry by entry,
        // in list order.
        int threads = defaultScanThreads();
        bool reportBytes = false; // the workers make each entry's report bytes too
        ProbeFunction probe;      // empty: the scan's own measuring session
    };

    explicit ScanCore(Setup setup);
    ~ScanCore();
    ScanCore(const ScanCore&) = delete;
    ScanCore& operator=(const ScanCore&) = delete;

    int count() const { return int(setup_.entries.size()); }
    // Entries done so far; the next one to scan.
    int position() const { return position_; }
    bool atEnd() const { return position_ >= count(); }
    const std::string& pathAt(int i) const { return setup_.entries[std::size_t(i)]; }

    // Scans the next entry and returns its texts; *bytes (if given) gets its report bytes, and
    // *facts (if given) what its file gave. Only when !atEnd().
    EntryTexts next(ReportBytes* bytes = nullptr, ScanFacts* facts = nullptr);
    // Lets the readers go (a stopped scan reads no further); later entries are read in place.
    void stopReading();

    const ScanCounts& counts() const { return counts_; }
    const ScanOptions& options() const { return setup_.options; }
    // The progress bar after the last entry done: 0 for the first, 100 for the last. A single
    // entry is done at once: 100. -1 before the first entry.
    int progressValue() const;

private:
    friend class FactsAhead;
    struct Prepared;
    ScanFacts probe(int index) const;
    void prepare(Prepared& p, int index) const;

    Setup setup_;
    std::unique_ptr<measure::MeasureSession> session_; // when no probe is given
    ScanCounts counts_;
    int position_ = 0;
    std::unique_ptr<FactsAhead> ahead_;
};

} // namespace stats
} // namespace vv
