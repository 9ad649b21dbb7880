#pragma once
// The settings file and the picture list files, as the main window uses them.
#include <QString>

namespace vv {

// Reads the settings file (design values when there is none) and applies it to the settings
// values, the toolbar, the background picture and the window colour.
void LoadSettings();
// Writes the settings file, then the standard list (unless the run was started with a file
// argument or the display list is empty); a file that cannot be written is reported and the
// program goes on.
void SaveSettingsAndList();
void LoadPictureList();
void LoadUserList(const QString& fileName);
void mnuFileLoad_Click();
void mnuFileLoadAs_Click();
void mnuFileSaveAs_Click();
void mnuFileSave_Click();
// Wires the File menu's list commands and the toolbar keys "Load" and "Save".
void installCatalogueFiles();

} // namespace vv
