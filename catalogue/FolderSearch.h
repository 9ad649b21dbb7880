#pragma once
// The folder search: the file pattern from the enabled file types, and RunPictureSearch, the
// command that drives the folder walk (FolderWalk.h) with the directory dialog, the progress
// window and the selection list.
#include "FolderWalk.h"
#include "PictureLists.h"

#include <QString>
#include <QStringList>

namespace vv {

class PictureListModel;

// "*.ART;*.BMP;...": one wildcard per enabled file type in table order, then ";*.jpe" when JPG
// is among them. Also left in FilePattern.
QString BuildFilePattern();

// Puts entries found by a walk into the selection list, sorted together with what the list holds.
void fillSelectionList(PictureListModel& list, QStringList entries);

// The progress text of the search with subfolders.
QString searchStatusText(int directoriesSearched, int filesFound);

// The whole command (File > Select Image(s) Directory, the toolbar's "Directory"): the dialog,
// the search, the status bar and the control states. A start while a search runs is ignored.
void RunPictureSearch();
bool isPictureSearchRunning();
// The two searches of the dialog's open folder; RunPictureSearch calls them.
void SearchWithSubdirectories();
void SearchSingleDirectory();

} // namespace vv
