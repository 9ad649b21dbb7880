/*
 * Runs one scan in the order start, step until atEnd, then finish. The grid is fetched through the
 * callback at every use and skipped when it returns null, so steps go on without a grid.
 */
#include "StatisticsJob.h"

namespace vv::stats {

// The scan is built with reportPieces set to true, so each step gets both report pieces from the
// scan and passes them unchanged to the writer.
StatisticsJob::StatisticsJob(Setup setup)
    : setup_(std::move(setup))
    , scan_(setup_.entries, setup_.options, setup_.measure, setup_.threads, true)
    , writer_(setup_.reportFolder)
{
}

void StatisticsJob::start()
{
    if (ReportGrid* grid = setup_.grid ? setup_.grid() : nullptr) {
        widths_.start(*grid);
        grid->reserveRows(scan_.count());
    }
    writer_.prepare();
}

EntryRecord StatisticsJob::step()
{
    ReportPieces pieces;
    const EntryRecord record = scan_.next(&pieces);
    if (ReportGrid* grid = setup_.grid ? setup_.grid() : nullptr)
        grid->addItem(record);
    writer_.add(pieces);
    if (setup_.textWidth)
        widths_.track(record, setup_.textWidth);
    return record;
}

void StatisticsJob::finish()
{
    // The readers are let go before the HTML tail is written and the files are closed.
    scan_.stopReading();
    writer_.finish();
    if (ReportGrid* grid = setup_.grid ? setup_.grid() : nullptr)
        widths_.finish(*grid);
}

void StatisticsJob::runToEnd()
{
    start();
    while (!atEnd())
        step();
    finish();
}

} // namespace vv::stats
