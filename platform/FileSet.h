#pragma once
// Which file a name stands for, so "is this the same file" compares files and not path texts.
// Two names are one file when they reach the same device and inode (hard links, symbolic links,
// the other case of a name on a kernel FAT, exFAT or SMB mount). A FUSE FAT mount answers every
// case of a name with the one file but gives each name an inode number of its own: there, a name
// that the folder's own listing does not hold is another name of the listed entry it matches
// ignoring case.
#include "FileIdentity.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vv::platform {

// The names a folder's listing holds, exactly as stored (hidden ones too).
QSet<QString> folderNames(const QString& folder);

// A set of files, each added by one of its names and found by any of them. A name that is not
// there yet is the same file as a member only by the same path text (its folder's real path and
// its name).
class FileSet {
public:
    // Folder listings are read when a look-up needs one. With cacheListings, each is read once and
    // kept: for a set used while its folders do not change. Without, each look-up reads it afresh.
    explicit FileSet(bool cacheListings = true) : cacheListings_(cacheListings) {}

    // The member the name stands for (its index, in the order of insertion), or -1.
    int indexOf(const QString& path) const;
    bool contains(const QString& path) const { return indexOf(path) >= 0; }
    // Adds the file the name stands for, unless it is a member already; either way the member's
    // index.
    int insert(const QString& path);
    int size() const { return int(members_.size()); }
    // The name a member was added by.
    const QString& name(int index) const { return members_[size_t(index)]; }

private:
    struct Key {
        QString path;   // real folder path + "/" + name
        QString folder; // real folder path
        QString name;
    };
    Key keyOf(const QString& path) const;
    int find(const Key& key, const FileIdentity& id) const;
    const QSet<QString>& listing(const QString& folder) const;

    bool cacheListings_;
    std::vector<QString> members_;
    QHash<QString, int> byPath_;
    QHash<std::pair<quint64, quint64>, int> byId_;
    QMultiHash<QString, int> byFoldedPath_; // the path with its name case-folded
    mutable QHash<QString, QSet<QString>> listings_;
    mutable QHash<QString, QString> realFolders_; // folders that exist: their real paths
    mutable QSet<QString> scratch_;
};

} // namespace vv::platform
