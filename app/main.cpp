// Vistrel-View: the toolkit, the codecs, then the program's owner.
#include "Application.h"
#include "Decode.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    QGuiApplication::setQuitOnLastWindowClosed(false); // only the exit procedure ends the program
    vv::initialiseCodecs(argv[0]);
    const QStringList args = QCoreApplication::arguments();
    vv::Application owner;
    return owner.run(args.size() > 1 ? args.at(1) : QString());
}
