#pragma once
// One seam for the open and save dialogs, so tests can answer them.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vv::platform {

struct FileDialogRequest {
    bool save = false;
    QString title;
    QStringList filters;     // "Vistrel Viewer File List (*.LST)", ...
    QString defaultSuffix;   // added when the typed name has none
    QString fileName;        // proposed name
};

struct FileDialogAnswer {
    bool accepted = false;
    QString fileName;
    int filterIndex = 0;     // the chosen filter's position + 1
};

// Not native, case-insensitive filters, default suffix, overwrite prompt on save; one last
// folder shared by every dialog of the program; the process's current folder never changes.
FileDialogAnswer showFileDialog(QWidget* parent, const FileDialogRequest& request);

using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;
void setFileDialogHandler(FileDialogHandler handler);

} // namespace vv::platform
