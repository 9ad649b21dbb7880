#include "FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace vv::platform {

namespace {
FileDialogHandler& handler()
{
    static FileDialogHandler h;
    return h;
}
QString& lastFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return folder;
}
} // namespace

void setFileDialogHandler(FileDialogHandler h)
{
    handler() = std::move(h);
}

FileDialogAnswer showFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    if (handler())
        return handler()(request);
    // A folder that is gone (or a Pictures folder the user never had) would be taken for a file
    // name in the name box: such a dialog opens in the home folder.
    QFileDialog dialog(parent, request.title, QFileInfo(lastFolder()).isDir() ? lastFolder() : QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Linux names are case-sensitive; "*.LST" must still find x.lst.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.fileName = dialog.selectedFiles().constFirst();
    answer.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    lastFolder() = dialog.directory().absolutePath();
    return answer;
}

} // namespace vv::platform
