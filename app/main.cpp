// Vistrel-View: start-up.
#include "Catalogue.h"
#include "CatalogueFiles.h"
#include "Dekora2.h"
#include "Decode.h"
#include "Startup.h"
#include "Transitional.h"
#include "desktop/Desktop.h"
#include "preferences/Options.h"
#include "preferences/Info.h"
#include "statistics/Statistics.h"
#include "viewers/BrowsingViewers.h"
#include "viewers/Viewers.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setQuitOnLastWindowClosed(false); // only the exit procedure ends the program
    vv::initialiseCodecs(argv[0]);
    vv::installTerminationHandlers();

    vv::Catalogue catalogue(vv::transitional::state(), vv::transitional::commands());
    // The desktop layer (slide shows, full screen, tray, wallpaper) joins the main window.
    vv::Desktop desktop(catalogue.state(), catalogue.commands(), catalogue.mainWindow(), catalogue.display());
    vv::Options options(catalogue.state(), catalogue.commands(), catalogue.mainWindow(), catalogue.display());
    vv::Info info(catalogue.commands());
    vv::Statistics statistics(catalogue.state(), catalogue.commands(), catalogue.mainWindow());
    // The viewers live to the end of main(), after the event loop.
    vv::BrowsingViewers browsingViewers(catalogue.state(), catalogue.commands(), catalogue.mainWindow(),
                                        catalogue.engineWindow(), catalogue.display());
    vv::Viewers viewers(catalogue.state(), catalogue.commands(), catalogue.mainWindow(), catalogue.engineWindow(),
                        catalogue.display());

    const QStringList args = QCoreApplication::arguments();
    if (!vv::Dekora2::instance()->Form_Load(args.size() > 1 ? args.at(1) : QString()))
        return 0; // another instance runs
    if (vv::exitRequested())
        return 0; // closed while starting up
    return app.exec();
}
