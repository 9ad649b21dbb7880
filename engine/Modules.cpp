#include "Modules.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

namespace vv {

namespace {
// Read from the kernel: the engine may run before (or without) an application object.
QString executableDir()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return QFileInfo(QFile::decodeName(QByteArray(buffer, int(n)))).absolutePath();
}
} // namespace

QStringList modulePaths(const QString& buildRoot, const QString& buildPath, const QString& fileName,
                        const QString& installDir)
{
    const QString exeDir = executableDir();
    if (exeDir.isEmpty())
        return {};
    const QString root = QFileInfo(buildRoot).canonicalFilePath();
    if (!root.isEmpty() && (exeDir == root || exeDir.startsWith(root + QLatin1Char('/'))))
        return buildPath.isEmpty() ? QStringList() : QStringList{buildPath};
    return {exeDir + QLatin1Char('/') + fileName, QDir::cleanPath(exeDir + QLatin1Char('/') + installDir + QLatin1Char('/') + fileName)};
}

void* moduleEntry(const QString& path, const char* entryName, const char* tag)
{
    if (!QFileInfo(path).isFile())
        return nullptr;
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning("%s: %s", tag, dlerror());
        return nullptr;
    }
    return dlsym(handle, entryName);
}

} // namespace vv
