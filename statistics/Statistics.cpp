/*
 * Wires the two statistics windows to their slots and commands. The constructor gives each slot a
 * factory that builds its window and runs Form_Load, so a window is made and loaded only on first
 * use. It also registers two command names for the same action of showing the statistics window.
 */
#include "Statistics.h"

#include "AppState.h"
#include "CommandTable.h"
#include "frmReport.h"
#include "frmstats.h"

namespace vv {

Statistics::Statistics(AppState& state, CommandTable& commands, QWidget& main)
    : state_(state), registered_(commands), main_(main)
{
    report_.setFactory([this] {
        auto* w = new frmReport(state_, *this);
        w->Form_Load();
        return w;
    });
    stats_.setFactory([this] {
        auto* w = new frmstats(state_, main_, *this);
        w->Form_Load();
        return w;
    });
    registered_.add(QStringLiteral("mnuPictureImageSummary"), [this] { ShowStatisticsWindow(); });
    registered_.add(command::ShowStatisticsWindow, [this] { ShowStatisticsWindow(); });
}

Statistics::~Statistics()
{
    // The commands are removed first, then any running scan is stopped.
    registered_.removeAll();
    stopWorkers();
}

void Statistics::stopWorkers()
{
    if (frmstats* w = stats_.ifLoaded())
        w->stopScan();
}

void Statistics::ShowStatisticsWindow()
{
    stats_->showModal();
}

void Statistics::unloadStatsWindow()
{
    frmstats* w = stats_.ifLoaded();
    if (!w)
        return;
    // While a scan runs, the window is only hidden and flagged; both windows stay loaded.
    if (w->isScanning()) {
        w->unloadPending = true; // the scan unloads the window when it returns
        w->hide();
        return;
    }
    // The report window is unloaded before the statistics window.
    report_.unload();
    stats_.unload();
}

} // namespace vv
