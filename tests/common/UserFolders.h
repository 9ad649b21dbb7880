#pragma once
// Private per-user folders for a test: the user's real ones are never touched, and the
// single-instance lock of one test never meets another's.
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

// HOME and the XDG folders under `root`, made (owner-only, as a runtime folder must be), as
// pairs of variable and folder.
inline QList<QPair<QString, QString>> userFolders(const QString& root)
{
    QList<QPair<QString, QString>> folders;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_PICTURES_DIR"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(var);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folders.append({QString::fromLatin1(var), dir});
    }
    folders.append({QStringLiteral("HOME"), root});
    return folders;
}
