#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace vv::platform {

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/Vistrel-View.lock");
}

bool SingleInstance::acquire()
{
    lock_ = std::make_unique<QLockFile>(lockPath());
    // A lock left by a crashed run is stale (its process is gone) and is taken over at once.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0))
        return true;
    if (lock_->error() == QLockFile::LockFailedError) {
        lock_.reset();
        return false;
    }
    // Could not create the lock at all (no runtime folder): run rather than refuse to start.
    lock_.reset();
    return true;
}

} // namespace vv::platform
