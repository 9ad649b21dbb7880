/*
 * Finds the per-user data folder, creating it when absent. It looks up named files there, then
 * beside the executable, then in the standard data folders.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vv::platform {

QString programFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString findAsset(const QString& name)
{
    // The first folder holding the name wins. The writable folder is also first in the standard
    // list, so it may be checked twice.
    QStringList places{programFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/")};
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation))
        places << d + QStringLiteral("/");
    for (const QString& d : places) {
        const QFileInfo fi(d + name);
        if (fi.isFile())
            return fi.absoluteFilePath();
    }
    return {};
}

} // namespace vv::platform
