#include "Decode.h"
#include "UserFolders.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every test process gets its own folders: the user's real ones are never touched, and the
    // single-instance lock of one test never meets another's.
    QTemporaryDir home;
    for (const auto& [var, dir] : userFolders(home.path()))
        qputenv(var.toLatin1().constData(), QFile::encodeName(dir));
    // A test executable may ask for a screen of its own size (VV_TEST_SCREEN=WxH, set by one of
    // its static initialisers); the offscreen platform reads the size from a configuration file.
    QByteArray platform = "offscreen";
    int screenW = 0, screenH = 0;
    if (std::sscanf(qgetenv("VV_TEST_SCREEN").constData(), "%dx%d", &screenW, &screenH) == 2 && screenW > 0 && screenH > 0) {
        QFile config(home.filePath(QStringLiteral("screen.json")));
        if (config.open(QIODevice::WriteOnly)
            && config.write(QStringLiteral("{\"screens\":[{\"name\":\"Screen\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                                           "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                                .arg(screenW)
                                .arg(screenH)
                                .toUtf8()) > 0) {
            config.close();
            platform += ":configfile=" + QFile::encodeName(config.fileName());
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("VISTREL_VIEW_SPLASH_MS", "0");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    vv::initialiseCodecs(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
