#include "Application.h"

#include "Dekora2.h"
#include "ImageEngine.h"
#include "PictureDisplay.h"
#include "desktop/Desktop.h"
#include "desktop/DesktopWallpaper.h"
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
    // Then the members go in the reverse of their building: the catalogue (main window, then
    // engine window), the command table, the state.
}

// The subsystems, after the catalogue, in this order.
void Application::buildSubsystems()
{
    Dekora2* main = &catalogue_.mainWindow();
    // The desktop layer (slide shows, full screen, tray, wallpaper) joins the main window.
    installDesktop(main);
    installOptions(main);
    installInfo(main);
    installStatistics(main);
    // The options dialog's summary button.
    commands_.add(command::ShowStatisticsWindow, [] { ShowStatisticsWindow(); });
    installBrowsingViewers(main);
    installViewers(main);
    installWallpaperCommands();
}

void Application::stopWorkers()
{
    // The view's decode-ahead first (its jobs hold shares of the decoding budget), then the
    // engine instances' whole-picture workers; a large JPEG's bands end with the decode that
    // started them.
    stopViewDecodeAhead();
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
