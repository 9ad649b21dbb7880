#pragma once
// The statistics subsystem: the statistics window over the display list and the report window it
// fills. Its owner builds it after the main window; it registers Tools > "Graphic Image Information
// S&ummary" and the command that other windows (the options dialog's summary button) run.
#include "CommandTable.h"
#include "platform/WindowSlot.h"

class QWidget;

namespace vv {

class AppState;
class CommandTable;
class frmReport;
class frmstats;

class Statistics {
public:
    // main: the window the statistics window stands over and takes its icon from.
    Statistics(AppState& state, CommandTable& commands, QWidget& main);
    // A scan still under way stops (its readers with it) before the windows go.
    ~Statistics();
    // Ends a scan still running; the owner calls it before any window goes.
    void stopWorkers();
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    // Shows the statistics window modally, as the menu item does (the options dialog's button too).
    void ShowStatisticsWindow();

    // The two windows: made (and loaded) on first use.
    platform::WindowSlot<frmstats>& statsWindow() { return stats_; }
    platform::WindowSlot<frmReport>& reportWindow() { return report_; }

    // Unloads the statistics window, and the report window with it. While a scan runs, the
    // window only hides; the scan unloads both when it returns.
    void unloadStatsWindow();

private:
    AppState& state_;
    CommandRegistrations registered_;
    QWidget& main_;
    // The report window goes after the statistics window, whose scan fills its grid.
    platform::WindowSlot<frmReport> report_;
    platform::WindowSlot<frmstats> stats_;
};

} // namespace vv
