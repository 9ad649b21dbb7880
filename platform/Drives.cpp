/*
 * Lists the mounted file systems worth offering as drives, parsed from the kernel's mountinfo
 * text. Pseudo, container, snap, runtime and memory mounts are left out, and so are local mounts
 * not backed by a /dev device. The last mount on each point replaces earlier ones. The result
 * always starts with the root. driveOf then picks the longest listed mount point holding a folder.
 */
#include "Drives.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace vv::platform {

namespace {

// mountinfo escapes blanks, tabs, line breaks and backslashes as \ooo.
QByteArray unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Three digits must follow the backslash; a shorter or malformed sequence is copied as it
        // stands.
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                // Example: "\040" gives 0*64 + 4*8 + 0 = 32, a blank. A first digit of at most 3
                // keeps the value within one byte.
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

bool isNetworkFileSystem(const QByteArray& type)
{
    // A type counts only on an exact match, so subtypes not listed are not treated as network
    // mounts.
    static const char* const kTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph",
                                         "glusterfs", "fuse.glusterfs", "fuse.sshfs", "sshfs", "davfs",
                                         "fuse.davfs2", "fuse.rclone", "lustre", "gpfs", "beegfs", "virtiofs"};
    for (const char* t : kTypes)
        if (type == t)
            return true;
    return false;
}

bool underAny(const QString& path, std::initializer_list<const char*> roots)
{
    for (const char* r : roots) {
        const QString root = QString::fromLatin1(r);
        // Matches the root itself or a path below it; "/run" does not match "/runner".
        if (path == root || path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool contains(const QString& mountPoint, const QString& folder)
{
    // The root is special-cased because appending "/" to it would give "//".
    if (mountPoint == QLatin1String("/"))
        return folder.startsWith(QLatin1Char('/'));
    return folder == mountPoint || folder.startsWith(mountPoint + QLatin1Char('/'));
}

} // namespace

QList<Drive> drivesFromMountInfo(const QByteArray& mountInfo, bool checkFolders)
{
    // The last mount on a mount point is the one that shows there.
    QMap<QString, Drive> byPoint;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype dash = f.indexOf(QByteArray("-"), 6);
        if (f.size() < 7 || dash < 6 || dash + 2 >= f.size())
            continue;
        const QString point = QString::fromUtf8(unescape(f[4]));
        const QByteArray type = f[dash + 1];
        const QString source = QString::fromUtf8(unescape(f[dash + 2]));
        if (!point.startsWith(QLatin1Char('/')))
            continue;
        // Only the mount point, source and type fields are kept.
        Drive d{point, source, QString::fromLatin1(type)};
        // The root is kept whatever its type or source, before any filter, so a layered or memory
        // root still appears.
        if (point == QLatin1String("/")) {
            byPoint.insert(point, d);
            continue;
        }
        if (underAny(point, {"/proc", "/sys", "/dev", "/snap", "/var/snap", "/var/lib/snapd", "/var/lib/docker"}))
            continue;
        // Runtime mounts under /run are skipped, except removable media under /run/media.
        if (underAny(point, {"/run"}) && !underAny(point, {"/run/media"}))
            continue;
        const bool network = isNetworkFileSystem(type);
        const bool block = source.startsWith(QLatin1String("/dev/"));
        // A local mount must come from a /dev device; network mounts need not.
        if (!network && !block)
            continue;
        if (type == "squashfs" || type == "overlay" || type == "tmpfs" || type == "devtmpfs")
            continue; // packaged images, layered roots, memory
        // A network mount is never stat'ed here: a server that is down would hang the dialog.
        if (!network && checkFolders && !QFileInfo(point).isDir())
            continue; // a bind mount of a single file (containers mount /etc/hosts that way)
        // insert replaces an earlier entry for the same point, so the later mount wins.
        byPoint.insert(point, d);
    }
    QList<Drive> out;
    // Without a root line, a root entry with empty source and type still heads the list. The
    // others follow in the map's key order.
    out.append(byPoint.value(QStringLiteral("/"), Drive{QStringLiteral("/"), QString(), QString()}));
    for (auto it = byPoint.cbegin(); it != byPoint.cend(); ++it)
        if (it.key() != QLatin1String("/"))
            out.append(it.value());
    return out;
}

QList<Drive> drives()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    QByteArray text;
    if (f.open(QIODevice::ReadOnly))
        text = f.readAll(); // a proc file reports no size: read to the end
    return drivesFromMountInfo(text);
}

QString driveOf(const QString& folder, const QList<Drive>& list)
{
    // Starts from "/" so every absolute folder has a drive. Example: /home listed and folder
    // /home/a/b gives /home; /homework/x stays on "/".
    QString best = QStringLiteral("/");
    for (const Drive& d : list)
        if (d.mountPoint.size() > best.size() && contains(d.mountPoint, folder))
            best = d.mountPoint;
    return best;
}

} // namespace vv::platform
