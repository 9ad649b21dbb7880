#include "Application.h"

#include "Dekora2.h"
#include "ImageEngine.h"
#include "PictureDisplay.h"
#include "desktop/Desktop.h"
#include "preferences/Info.h"
#include "preferences/Options.h"
#include "statistics/Statistics.h"
#include "viewers/BrowsingViewers.h"
#include "viewers/Viewers.h"

#include <QCoreApplication>

namespace vv {

Application::Application() : catalogue_(state_, commands_)
{
    buildSubsystems();
    signals_ = std::make_unique<TerminationSignals>([this] {
        if (catalogue_.isMainWindowLoaded())
            catalogue_.mainWindow().close();
        else
            QCoreApplication::exit(0);
    });
}

Application::~Application()
{
    signals_.reset();
    // Every worker stops before any window or engine goes.
    stopWorkers();
    // Then everything goes in the reverse of its building: the subsystems (each stopping what it
    // still runs before its windows), the catalogue (its modules, the main window, the engine
    // window), the command table, the state.
    destroySubsystems();
}

// The subsystems, after the catalogue, in this order.
void Application::buildSubsystems()
{
    Catalogue& c = catalogue_;
    // The desktop layer (slide shows, full screen, tray, wallpaper) joins the main window.
    desktop_ = std::make_unique<Desktop>(state_, commands_, c.mainWindow(), c.display());
    options_ = std::make_unique<Options>(state_, commands_, c.mainWindow(), c.display(), c.backgrounds());
    info_ = std::make_unique<Info>(commands_);
    statistics_ = std::make_unique<Statistics>(state_, commands_, c.mainWindow());
    browsingViewers_ = std::make_unique<BrowsingViewers>(state_, commands_, c.mainWindow(), c.engineWindow(), c.display());
    viewers_ = std::make_unique<Viewers>(state_, commands_, c.mainWindow(), c.engineWindow(), c.display());
}

void Application::destroySubsystems()
{
    viewers_.reset();
    browsingViewers_.reset();
    statistics_.reset();
    info_.reset();
    options_.reset();
    desktop_.reset();
}

void Application::stopWorkers()
{
    // The subsystems' own first (a thumbnail page still filling, a statistics scan's readers),
    // then the view's decode-ahead (its jobs hold shares of the decoding budget), then the engine
    // instances' whole-picture workers; a large JPEG's bands end with the decode that started them.
    browsingViewers_->stopWorkers();
    statistics_->stopWorkers();
    catalogue_.display().stopDecodeAhead();
    stopEngineWorkers();
}

int Application::run(const QString& commandLine)
{
    if (!catalogue_.mainWindow().Form_Load(commandLine))
        return 0; // another instance runs
    if (state_.exitRequested)
        return 0; // closed while starting up
    return QCoreApplication::exec();
}

} // namespace vv
