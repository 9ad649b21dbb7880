/*
 * Answers each quick-folder path with Qt's writable location for the current user, which is an
 * empty string when Qt knows no such folder.
 */
#include "SpecialFolders.h"

#include <QStandardPaths>

namespace vv::platform {

QString desktopPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString myDocumentsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString favoritesPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

} // namespace vv::platform
