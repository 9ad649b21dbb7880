/*
 * Runs the program's open and save dialogs through one shared state. showFileDialog copies the
 * request and lets the shared state fill in the opening folder and first filter. It then passes
 * the request to a handler a test installed, or to a Qt dialog when none is set, and finally lets
 * the state record the answer. Both the state and the handler are function-local statics, so every
 * dialog in the process shares them.
 */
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
} // namespace

void SharedFileDialogState::prepare(FileDialogRequest& request)
{
    // Zero or a negative index leaves the last filter in place; a positive one is stored before
    // the dialog runs, so it stays even when the dialog is cancelled.
    if (request.filterIndex > 0)
        filterIndex_ = request.filterIndex;
    request.folder = QFileInfo(folder_).isDir() ? folder_ : QDir::homePath();
    request.shownFilter = filterIndex_ >= 1 && filterIndex_ <= request.filters.size() ? filterIndex_ : 1;
}

void SharedFileDialogState::confirmed(const FileDialogAnswer& answer)
{
    if (!answer.accepted)
        return;
    if (!answer.fileName.isEmpty())
        folder_ = QFileInfo(answer.fileName).absolutePath();
    filterIndex_ = answer.filterIndex;
}

SharedFileDialogState& sharedFileDialogState()
{
    static SharedFileDialogState state(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    return state;
}

void setFileDialogHandler(FileDialogHandler h)
{
    handler() = std::move(h);
}

namespace {
FileDialogAnswer runDialog(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent, request.title, request.folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    if (request.shownFilter >= 1 && request.shownFilter <= request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.shownFilter - 1));
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Linux names are case-sensitive; "*.LST" must still find x.lst.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    FileDialogAnswer answer;
    // A cancel returns the default answer (not accepted, empty name, index 0), and confirmed then
    // leaves the shared state untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.fileName = dialog.selectedFiles().constFirst();
    // indexOf gives -1 for a filter text not in the list, so the answer then carries 0, which
    // prepare later shows as the first filter.
    answer.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    return answer;
}
} // namespace

FileDialogAnswer showFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    FileDialogRequest prepared = request;
    SharedFileDialogState& state = sharedFileDialogState();
    state.prepare(prepared);
    // The handler gets the prepared request, so it sees the folder and shown filter that a real
    // dialog would open with.
    const FileDialogAnswer answer = handler() ? handler()(prepared) : runDialog(parent, prepared);
    state.confirmed(answer);
    return answer;
}

} // namespace vv::platform
