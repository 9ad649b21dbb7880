#pragma once
// Which file a name leads to, and whether it is still the same content: a picture's edits may be
// replayed onto its file only while the file is the one they were made on.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

namespace vv {

struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;

    // The file a path leads to now (symbolic links followed); `exists` is false when there is none.
    static FileIdentity of(const QString& path)
    {
        FileIdentity id;
        struct stat st {};
        if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
            return id;
        id.exists = true;
        id.device = quint64(st.st_dev);
        id.inode = quint64(st.st_ino);
        id.size = qint64(st.st_size);
        id.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        return id;
    }

    // One file under both identities (its content may differ).
    bool sameFile(const FileIdentity& o) const { return exists && o.exists && device == o.device && inode == o.inode; }
    // The same file with, as far as the file system tells, the same content. Sizes and times
    // alone cannot tell (a turned BMP keeps its size; FAT and SMB times are coarse), so a program
    // that writes a file itself says so as well.
    bool unchangedSince(const FileIdentity& then) const
    {
        return sameFile(then) && size == then.size && mtimeNs == then.mtimeNs;
    }
};

// Two names of one file: the same text once made absolute, or the same device and inode.
inline bool isSameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
    return FileIdentity::of(a).sameFile(FileIdentity::of(b));
}

} // namespace vv
