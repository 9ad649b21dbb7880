// The program's start-up with the desktop layer wired in as app/main.cpp and the start-up and
// exit procedures call it, for the checks that run under a real X server.
#include "Catalogue.h"
#include "Decode.h"
#include "Dekora2.h"
#include "Desktop.h"
#include "Transitional.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    vv::initialiseCodecs(argv[0]);
    vv::installTerminationHandlers();

    vv::Dekora2* main = vv::Dekora2::instance();
    vv::Catalogue catalogue(vv::transitional::state(), vv::transitional::commands());
    vv::Desktop desktop(catalogue.state(), catalogue.commands(), *main, catalogue.display());
    vv::transitional::commands().run(vv::command::ShowTrayWindow);    // start-up: the tray window adds the icon
    const QStringList args = QCoreApplication::arguments();
    if (!main->Form_Load(args.size() > 1 ? args.at(1) : QString()))
        return 0;
    vv::transitional::commands().run(vv::command::HideTrayWindow);    // after the splash: the icon stays
    if (vv::exitRequested()) {
        vv::transitional::commands().run(vv::command::RemoveTrayIcon);
        return 0;
    }
    const int rc = app.exec();
    vv::transitional::commands().run(vv::command::RemoveTrayIcon);    // every way out removes the icon
    return rc;
}
