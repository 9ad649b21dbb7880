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
    int filterIndex = 0;     // the filter index the caller sets (position + 1); 0 sets none

    // Filled in by showFileDialog from the dialog state every dialog shares (handlers read them):
    QString folder;          // the folder the dialog opens in
    int shownFilter = 0;     // the filter shown at first (position + 1)
};

struct FileDialogAnswer {
    bool accepted = false;
    QString fileName;
    int filterIndex = 0;     // the chosen filter's position + 1
};

// What the program's one common dialog keeps between uses: the folder of the last file chosen
// and the filter index. Each user sets what it needs before showing the dialog and nothing is
// restored afterwards, so a dialog that sets no filter index shows the one chosen last.
class SharedFileDialogState {
public:
    explicit SharedFileDialogState(QString folder = {}) : folder_(std::move(folder)) {}
    // Takes the caller's filter index (kept even when the dialog is cancelled) and fills in the
    // folder and the filter the dialog shows: an index beyond its filters shows the first one. A
    // folder that is gone (or a Pictures folder the user never had) would be taken for a file name
    // in the name box: such a dialog opens in the home folder.
    void prepare(FileDialogRequest& request);
    // A confirmed dialog leaves the folder of the chosen file, wherever the name box pointed, and
    // the chosen filter's index.
    void confirmed(const FileDialogAnswer& answer);
    const QString& folder() const { return folder_; }
    int filterIndex() const { return filterIndex_; }

private:
    QString folder_;
    int filterIndex_ = 0;
};

// Not native, case-insensitive filters, default suffix, overwrite prompt on save; one state shared
// by every dialog of the program; the process's current folder never changes.
FileDialogAnswer showFileDialog(QWidget* parent, const FileDialogRequest& request);

// The state the program's dialogs share (tests may look at it or start it afresh).
SharedFileDialogState& sharedFileDialogState();

using FileDialogHandler = std::function<FileDialogAnswer(const FileDialogRequest&)>;
void setFileDialogHandler(FileDialogHandler handler);

} // namespace vv::platform
