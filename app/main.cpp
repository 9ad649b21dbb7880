// Vistrel-View: start-up.
#include "Dekora2.h"
#include "Decode.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setQuitOnLastWindowClosed(false); // only the exit procedure ends the program
    vv::initialiseCodecs(argv[0]);
    vv::installTerminationHandlers();

    const QStringList args = QCoreApplication::arguments();
    if (!vv::Dekora2::instance()->Form_Load(args.size() > 1 ? args.at(1) : QString()))
        return 0; // another instance runs
    if (vv::exitRequested())
        return 0; // closed while starting up
    return app.exec();
}
