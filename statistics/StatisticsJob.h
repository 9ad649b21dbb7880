#pragma once
// One whole statistics scan as the window runs it, without the window: the scan, the report
// files, the grid rows and the column widths, in the order each entry hands its record over.
// The window adds the yields and the boxes; the bench runs it straight through.
#include "ReportFiles.h"
#include "ReportGrid.h"
#include "StatisticsScan.h"

#include <functional>
#include <optional>

namespace vv::stats {

class StatisticsJob {
public:
    struct Setup {
        QStringList entries;            // a copy of the display list
        ScanOptions options;
        QString reportFolder;           // with a trailing "/"
        MeasureFunction measure;        // empty: the header, through the scan's session
        int threads = StatisticsScan::defaultThreads(); // readers ahead of the scan; 0: none
        // The grid that receives the rows; asked at every use, since the report window may be
        // closed (and its grid dropped) while the scan runs.
        std::function<ReportGrid*()> grid;
        // An entry text's width in the statistics window's font, in pixels.
        TextWidth textWidth;
    };

    explicit StatisticsJob(Setup setup);

    // Starts both reports afresh and takes the grid's column widths.
    void start();
    bool atEnd() const { return scan_.atEnd(); }
    QString nextPath() const { return scan_.pathAt(scan_.position()); }
    // Scans the next entry and hands its record to the grid, the reports and the widths.
    EntryRecord step();
    // The HTML tail, both reports closed, the grid's columns sized.
    void finish();
    void runToEnd();

    const StatisticsScan& scan() const { return scan_; }
    const ReportWriter& writer() const { return writer_; }

private:
    Setup setup_;
    StatisticsScan scan_;
    ReportWriter writer_;
    ColumnWidthTracker widths_;
};

} // namespace vv::stats
