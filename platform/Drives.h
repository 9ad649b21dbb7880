#pragma once
// Drives: the mounted volumes a user would pick a folder from. "/" always comes first, then the
// block-device and network mounts of /proc/self/mountinfo; pseudo, overlay and snap mounts and
// mounts of single files are left out.
#include <QByteArray>
#include <QList>
#include <QString>

namespace vv::platform {

struct Drive {
    QString mountPoint;  // "/", "/home", "/media/user/STICK"
    QString source;      // "/dev/sda2", "server:/export"
    QString fsType;      // "ext4", "nfs4", ...
};

// The drives of this process's mount namespace.
QList<Drive> drives();
// The same rules over a mountinfo text (tests feed their own). checkFolders: leave out block
// mounts whose mount point is not a folder (bind mounts of single files).
QList<Drive> drivesFromMountInfo(const QByteArray& mountInfo, bool checkFolders = true);
// The drive a folder lies on: the one with the longest mount point that contains it ("/" when
// none does).
QString driveOf(const QString& folder, const QList<Drive>& list);

} // namespace vv::platform
