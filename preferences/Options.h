#pragma once
// The options dialog joins the main window: its Tools items, the "filetype" toolbar button and
// the directory dialog's file-types button all open it through ShowPreferences.

namespace vv {

class Dekora2;

// Shows the options dialog modally on page tab (0 to 5); returns when OK hides it.
void ShowPreferences(int tab);

// The Tools items, each opening its page.
void mnuOptionsFileTypes_Click();
void mnuOptionsScreenSettings_Click();
void mnuOptionsGraphicViewingImageQuality_Click();
void mnuOptionsSavingJPEGFileFormat_Click();
void mnuOptionsAssociate_Click();
void mnuOptionsToolbarSettings_Click();

// Wires every opener of the dialog and hands it the main window, the settings values and the
// general engine instance. Call once, after the main window exists and before its start-up runs.
void installOptions(Dekora2* main);

} // namespace vv
