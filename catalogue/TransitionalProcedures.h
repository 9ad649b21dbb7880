#pragma once
// transitional: free procedures that forward to the catalogue's modules, for the callers that are
// not handed the catalogue yet (the other folders, the main window's own handlers, the start-up).
// Every function here goes once its callers use the modules' members; none is to be added.
#include <QString>

namespace vv {

class Catalogue;
class ImageEngine;
class SelectPictureDirectoryForm;
struct EngineState;

namespace transitional {
// The catalogue that lives (see Transitional.h: liveCatalogue()).
Catalogue& catalogue();
} // namespace transitional

// ---- what the other folders still call until their conversion lands
ImageEngine* viewEngine();
void NextPicture();
void PreviousPicture();
float GetZoomFactor();
void viewFileWritten(const QString& path, const EngineState* written);
void clearViewCache();
void ApplyMenuColor(int index);

// ---- what the main window's handlers, the start-up and the other folders' tests still call
void DrawPicture(const QString& fileName, int loaded, float zoom);
void LoadPictureIntoView(const QString& fileName);
void SelectDisplayEntry();
// Factor of zoom step 1..11 (AppState::zoomFactorOf).
float zoomFactorOf(int index);
void OpenDisplayListEntry();
void PreviewSelectionEntry();
void ClearDisplayList();
void AddOneToDisplayList();
void AddAllToDisplayList();
void RemoveOneFromDisplayList();
void MoveDisplayEntryUp();
void MoveDisplayEntryDown();
bool AddToSelectionList(const QString& path);
void UpdateControlStates();
void CopyPictureToClipboard();
void LoadSettings();
void SaveSettingsAndList();
// The directory dialog, made (and loaded) on first use; whether it is loaded; the exit's unload
// of the search's two windows.
// The pattern from the program's state (FolderSearch::BuildFilePattern).
QString BuildFilePattern();
void CopyPictureLink();
void UpdateStatusBar(const QString& text, int measure);
void LoadUserList(const QString& fileName);
void mnuFileLoad_Click();
SelectPictureDirectoryForm* directoryDialog();
bool directoryDialogLoaded();
void unloadSearchWindows();

} // namespace vv
