#include "FileSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>

namespace vv::platform {

QSet<QString> folderNames(const QString& folder)
{
    QSet<QString> names;
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d))
        names.insert(QFile::decodeName(e->d_name));
    ::closedir(d);
    return names;
}

FileSet::Key FileSet::keyOf(const QString& path) const
{
    const QFileInfo fi(path);
    const QString absolute = QDir::cleanPath(fi.absoluteFilePath());
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    Key key;
    key.name = absolute.mid(slash + 1);
    key.folder = absolute.left(slash);
    // A folder reached through a symbolic link is the folder it points at. A list holds many
    // files of few folders: each folder is resolved once.
    auto it = realFolders_.constFind(key.folder);
    if (it == realFolders_.constEnd()) {
        const QString real = QFileInfo(key.folder.isEmpty() ? QStringLiteral("/") : key.folder).canonicalFilePath();
        if (real.isEmpty()) {
            key.path = key.folder + QLatin1Char('/') + key.name;
            return key; // not there (yet): taken as written
        }
        it = realFolders_.insert(key.folder, real == QLatin1String("/") ? QString() : real);
    }
    key.folder = *it;
    key.path = key.folder + QLatin1Char('/') + key.name;
    return key;
}

const QSet<QString>& FileSet::listing(const QString& folder) const
{
    const QString where = folder.isEmpty() ? QStringLiteral("/") : folder;
    if (!cacheListings_) {
        scratch_ = folderNames(where);
        return scratch_;
    }
    auto it = listings_.find(where);
    if (it == listings_.end())
        it = listings_.insert(where, folderNames(where));
    return *it;
}

int FileSet::indexOf(const QString& path) const
{
    return find(keyOf(path), FileIdentity::of(path));
}

int FileSet::find(const Key& key, const FileIdentity& id) const
{
    if (const auto it = byPath_.constFind(key.path); it != byPath_.constEnd())
        return *it;
    if (!id.exists)
        return -1;
    if (const auto it = byId_.constFind({id.device, id.inode}); it != byId_.constEnd())
        return *it;
    // Another case of a member's name that answers with a file: the same file, unless the folder
    // holds this exact name as an entry of its own.
    const QList<int> alike = byFoldedPath_.values(key.folder + QLatin1Char('/') + key.name.toCaseFolded());
    if (alike.isEmpty())
        return -1;
    const QSet<QString>& names = listing(key.folder);
    if (names.contains(key.name))
        return -1;
    // The member whose name the folder holds, else the first one added.
    int found = -1;
    for (const int i : alike) {
        if (names.contains(QFileInfo(members_[size_t(i)]).fileName()))
            return i;
        found = found < 0 ? i : std::min(found, i);
    }
    return found;
}

int FileSet::insert(const QString& path)
{
    const Key key = keyOf(path);
    const FileIdentity id = FileIdentity::of(path);
    if (const int i = find(key, id); i >= 0)
        return i;
    const int i = size();
    members_.push_back(path);
    byPath_.insert(key.path, i);
    if (id.exists)
        byId_.insert({id.device, id.inode}, i);
    byFoldedPath_.insert(key.folder + QLatin1Char('/') + key.name.toCaseFolded(), i);
    return i;
}

} // namespace vv::platform
