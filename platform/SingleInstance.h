#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace vv::platform {
// Holds the per-user lock in the runtime folder for the life of the process.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    // True when this process took the lock; false when another instance holds it.
    bool acquire();
    QString lockPath() const;

private:
    std::unique_ptr<QLockFile> lock_;
};
}
