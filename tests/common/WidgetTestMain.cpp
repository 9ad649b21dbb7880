#include "Decode.h"
#include "UserFolders.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

std::string g_home; // removed at std::exit by a death test's own process

void removeHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_home, ignored);
}

} // namespace

int main(int argc, char** argv)
{
    // Every test process gets its own folders: the user's real ones are never touched, and the
    // single-instance lock of one test never meets another's. Temporary files of the tests go
    // into them too, so that nothing is left behind in the system's temporary folder.
    QTemporaryDir home;
    for (const auto& [var, dir] : userFolders(home.path()))
        qputenv(var.toLatin1().constData(), QFile::encodeName(dir));
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    qputenv("TMPDIR", QFile::encodeName(temporary));
    // A death test run in a process of its own ends with std::exit, past main()'s destructors:
    // that process removes its folders on the way out. (Only there: a forked child shares its
    // parent's folders.)
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) {
            g_home = QFile::encodeName(home.path()).toStdString();
            std::atexit(removeHome);
            break;
        }
    }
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
