// The program as app/main.cpp builds it (its owner, with every subsystem), for the checks that
// run under a real X server. Its user has switched the tips off: the modal tips window would hold
// the input the checks send to the tray and the main window.
#include "Application.h"
#include "Decode.h"
#include "preferences/TipsOfTheDay.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    vv::initialiseCodecs(argv[0]);
    vv::info::storeShowTipsAtStartup(false); // in the test's own configuration folder
    const QStringList args = QCoreApplication::arguments();
    vv::Application owner;
    return owner.run(args.size() > 1 ? args.at(1) : QString());
}
