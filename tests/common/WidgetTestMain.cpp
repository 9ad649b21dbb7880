#include "Decode.h"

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
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_PICTURES_DIR"}) {
        const QString dir = home.path() + QLatin1Char('/') + QString::fromLatin1(var);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(var, dir.toLocal8Bit());
    }
    qputenv("HOME", home.path().toLocal8Bit());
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
