// The program as app/main.cpp builds it (its owner, with every subsystem), for the checks that
// run under a real X server.
#include "Application.h"
#include "Decode.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    vv::initialiseCodecs(argv[0]);
    const QStringList args = QCoreApplication::arguments();
    vv::Application owner;
    return owner.run(args.size() > 1 ? args.at(1) : QString());
}
