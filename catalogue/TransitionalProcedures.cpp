// transitional: see TransitionalProcedures.h.
#include "TransitionalProcedures.h"

#include "Backgrounds.h"
#include "Catalogue.h"
#include "CatalogueFiles.h"
#include "Clipboard.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "FolderSearch.h"
#include "PictureDisplay.h"
#include "PictureLists.h"
#include "StatusBar.h"
#include "Transitional.h"

namespace vv {

namespace transitional {

// Resolves the live catalogue through liveCatalogue(), which builds one over the process-wide
// state and command table on the first call while none has lived yet. Every forwarder below can
// therefore run before any window exists.
Catalogue& catalogue()
{
    return *liveCatalogue();
}

} // namespace transitional

using transitional::catalogue;

// Each forwarder asks for the catalogue again on every call and keeps no pointer to it, so the
// call reaches whichever catalogue is registered at that moment. Each one passes its arguments
// through and returns the part's answer unchanged.
ImageEngine* viewEngine() { return catalogue().display().viewEngine(); }
void NextPicture() { catalogue().display().NextPicture(); }
void PreviousPicture() { catalogue().display().PreviousPicture(); }
float GetZoomFactor() { return catalogue().display().GetZoomFactor(); }
void viewFileWritten(const QString& path, const EngineState* written) { catalogue().display().viewFileWritten(path, written); }
void clearViewCache() { catalogue().display().clearViewCache(); }
void ApplyMenuColor(int index) { catalogue().backgrounds().ApplyMenuColor(index); }

void DrawPicture(const QString& fileName, int loaded, float zoom) { catalogue().display().DrawPicture(fileName, loaded, zoom); }
void LoadPictureIntoView(const QString& fileName) { catalogue().display().LoadPictureIntoView(fileName); }
void SelectDisplayEntry() { catalogue().display().SelectDisplayEntry(); }
// Needs no catalogue because zoomFactorOf is a static of AppState, so calling it never builds one.
float zoomFactorOf(int index) { return AppState::zoomFactorOf(index); }
void OpenDisplayListEntry() { catalogue().lists().OpenDisplayListEntry(); }
void PreviewSelectionEntry() { catalogue().lists().PreviewSelectionEntry(); }
void ClearDisplayList() { catalogue().lists().ClearDisplayList(); }
void AddOneToDisplayList() { catalogue().lists().AddOneToDisplayList(); }
void AddAllToDisplayList() { catalogue().lists().AddAllToDisplayList(); }
void RemoveOneFromDisplayList() { catalogue().lists().RemoveOneFromDisplayList(); }
void MoveDisplayEntryUp() { catalogue().lists().MoveDisplayEntryUp(); }
void MoveDisplayEntryDown() { catalogue().lists().MoveDisplayEntryDown(); }
bool AddToSelectionList(const QString& path) { return catalogue().lists().AddToSelectionList(path); }
void UpdateControlStates() { catalogue().controlStates().UpdateControlStates(); }
void CopyPictureToClipboard() { catalogue().clipboard().CopyPictureToClipboard(); }
void LoadSettings() { catalogue().files().LoadSettings(); }
void SaveSettingsAndList() { catalogue().files().SaveSettingsAndList(); }
// Calls the overload that takes an AppState. transitional::state() gives the live catalogue's
// state, or the process-wide one when no catalogue lives, so unlike its neighbours this forwarder
// never creates a catalogue.
QString BuildFilePattern() { return BuildFilePattern(transitional::state()); }
void CopyPictureLink() { catalogue().clipboard().CopyPictureLink(); }
void UpdateStatusBar(const QString& text, int measure) { catalogue().statusBar().UpdateStatusBar(text, measure); }
void LoadUserList(const QString& fileName) { catalogue().files().LoadUserList(fileName); }
void mnuFileLoad_Click() { catalogue().files().mnuFileLoad_Click(); }
SelectPictureDirectoryForm* directoryDialog() { return catalogue().search().directoryDialog(); }
bool directoryDialogLoaded() { return catalogue().search().directoryDialogLoaded(); }
void unloadSearchWindows() { catalogue().search().unloadWindows(); }

} // namespace vv
