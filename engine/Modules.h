#pragma once
// Parts of the program built as modules of their own and opened on first use (GraphicsMagick's
// decoders, the web engine's views), so start-up does not load the libraries they bring.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vv {

// Where a module may be: an executable of the build tree (under buildRoot) takes the module built
// with it (buildPath); any other takes the one beside it, then the one installed with it
// (installDir, relative to the executable's folder).
QStringList modulePaths(const QString& buildRoot, const QString& buildPath, const QString& fileName,
                        const QString& installDir);

// Opens the module file (never closed: what it starts lives until the process ends) and returns
// its entry function, or null with a warning under `tag`.
void* moduleEntry(const QString& path, const char* entryName, const char* tag);

// The first of `paths` whose entry gives an interface of this build (its `size` member matches).
template <class Api>
const Api* openModule(const QStringList& paths, const char* entryName, const char* tag)
{
    for (const QString& path : paths) {
        void* entry = moduleEntry(path, entryName, tag);
        if (!entry)
            continue;
        const Api* api = reinterpret_cast<const Api* (*)()>(entry)();
        if (api && api->size == sizeof(Api))
            return api;
        qWarning("%s: %s is of another build", tag, qPrintable(path));
    }
    return nullptr;
}

} // namespace vv
