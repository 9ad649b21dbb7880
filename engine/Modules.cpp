/*
 * Bridges the toolkit's strings to the module helpers, which work on plain bytes: each QString is
 * encoded in the file system's 8-bit form and passed on as a string view, and each path that comes
 * back is decoded again.
 */
#include "Modules.h"

#include "measure/ModuleFiles.h"

#include <QFile>

namespace vv {

QStringList modulePaths(const QString& buildRoot, const QString& buildPath, const QString& fileName,
                        const QString& installDir)
{
    // These byte arrays must stay alive until the loop ends, because the string views handed to
    // modulePathsFor point into them.
    const QByteArray root = QFile::encodeName(buildRoot), build = QFile::encodeName(buildPath);
    const QByteArray name = QFile::encodeName(fileName), install = QFile::encodeName(installDir);
    QStringList paths;
    for (const std::string& path : modulePathsFor(std::string_view(root.constData(), std::size_t(root.size())),
                                                  std::string_view(build.constData(), std::size_t(build.size())),
                                                  std::string_view(name.constData(), std::size_t(name.size())),
                                                  std::string_view(install.constData(), std::size_t(install.size()))))
        paths << QFile::decodeName(QByteArray::fromStdString(path));
    return paths;
}

void* moduleEntry(const QString& path, const char* entryName, const char* tag)
{
    // The path is encoded and copied into a std::string within this one expression, so nothing
    // outlives the temporary byte array.
    return openModuleEntry(QFile::encodeName(path).toStdString(), entryName, tag);
}

} // namespace vv
