#pragma once
// The folder search: the file pattern from the enabled file types, and RunPictureSearch, the
// command that drives the folder walk (FolderWalk.h) with the directory dialog, the progress
// window and the selection list.
#include "FolderWalk.h"
#include "PictureLists.h"
#include "platform/WindowSlot.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace vv {

class AppState;
class CommandTable;
class ControlStates;
class Dekora2;
class PictureListModel;
class SelectPictureDirectoryForm;
class StatusBar;
class checkjpg;
class frmlocatefiles;

// "*.ART;*.BMP;...": one wildcard per enabled file type in table order, then ";*.jpe" when JPG
// is among them. Also left in the state's FilePattern.
QString BuildFilePattern(AppState& state);

// Puts entries found by a walk into the selection list, sorted together with what the list holds.
void fillSelectionList(PictureListModel& list, QStringList entries);

// The progress text of the search with subfolders.
QString searchStatusText(int directoriesSearched, int filesFound);

class FolderSearch {
public:
    // Registers File > Select Image(s) Directory and the toolbar key "Directory".
    FolderSearch(AppState& state, CommandTable& commands, Dekora2& main, checkjpg& engineWindow, StatusBar& statusBar,
                 ControlStates& controlStates);
    ~FolderSearch();

    QString BuildFilePattern();
    // The whole command: the dialog, the search, the status bar and the control states. A start
    // while a search runs is ignored.
    void RunPictureSearch();
    bool isPictureSearchRunning() const { return running_; }
    // The two searches of the dialog's open folder; RunPictureSearch calls them.
    void SearchWithSubdirectories();
    void SearchSingleDirectory();

    // The directory dialog, made and loaded on first use (the start-up loads it early).
    SelectPictureDirectoryForm* directoryDialog();
    bool directoryDialogLoaded() const;
    // The progress window, made on first use.
    frmlocatefiles* progressWindow();
    // The exit's unload of the progress window, then the dialog: gone at once.
    void unloadWindows();

private:
    bool stillThere(const QPointer<Dekora2>& main) const;
    void message(const char* text);
    bool prepareSearch(SelectPictureDirectoryForm* dlg, QString& pattern);
    void runWalk(bool recursive);

    AppState& state_;
    Dekora2& main_;
    checkjpg& engineWindow_;
    StatusBar& statusBar_;
    ControlStates& controlStates_;
    platform::WindowSlot<SelectPictureDirectoryForm> dialog_;
    platform::WindowSlot<frmlocatefiles> progress_;
    bool running_ = false;
    // Cleared when the search goes: a walk yielding to events checks it after every yield.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vv
