#pragma once
// The settings file and the picture list files, as the main window uses them.
#include <QString>
#include <QStringList>

namespace vv {

class AppState;
class Backgrounds;
class CommandTable;
class ControlStates;
class Dekora2;
class PictureLists;
struct PictureList;

class CatalogueFiles {
public:
    // Registers the File menu's list commands and the toolbar keys "Load" and "Save".
    CatalogueFiles(AppState& state, Dekora2& main, PictureLists& lists, ControlStates& controlStates,
                   Backgrounds& backgrounds, CommandTable& commands);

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

private:
    void tell(const QStringList& messages);
    PictureList displayList() const;
    int readIntoDisplayList(const QString& path);
    void selectStoredPicture(int numPictures);

    AppState& state_;
    Dekora2& main_;
    PictureLists& lists_;
    ControlStates& controlStates_;
    Backgrounds& backgrounds_;
    int lastNumPictures_ = 0; // pictures the last list read named
};

} // namespace vv
