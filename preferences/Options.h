#pragma once
// The options dialog joins the main window: its Tools items, the "filetype" toolbar button and
// the directory dialog's file-types button (by the command ShowPreferences, on its first page) all
// open it.
#include "CommandTable.h"
#include "platform/WindowSlot.h"

namespace vv {

class AppState;
class Backgrounds;
class CommandTable;
class Dekora2;
class PictureDisplay;
class frmPreferences;

class Options {
public:
    // The dialog acts on the main window, the settings values of the state and the main view's
    // picture (its engine instance, taken when the dialog is made), and the main window's backdrop.
    Options(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display, Backgrounds& backgrounds);
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Shows the options dialog modally on page tab (0 to 5); returns when OK hides it.
    void ShowPreferences(int tab);

    // The Tools items, each opening its page.
    void mnuOptionsFileTypes_Click();
    void mnuOptionsScreenSettings_Click();
    void mnuOptionsGraphicViewingImageQuality_Click();
    void mnuOptionsSavingJPEGFileFormat_Click();
    void mnuOptionsAssociate_Click();
    void mnuOptionsToolbarSettings_Click();

    // The dialog: made and loaded on first use; OK hides it and it stays loaded.
    platform::WindowSlot<frmPreferences>& preferencesWindow() { return dialog_; }

private:
    AppState& state_;
    CommandTable& commands_;
    Dekora2& main_;
    PictureDisplay& display_;
    Backgrounds& backgrounds_;
    CommandRegistrations registered_;
    platform::WindowSlot<frmPreferences> dialog_;
};

} // namespace vv
