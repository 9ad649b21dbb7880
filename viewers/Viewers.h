#pragma once
// The viewers' editing side: flips and turns, the two colour dialogs, Save Image As and Save
// Thumbnail, the batch conversion and the file properties. Built by the program's owner with what
// they act on; the commands join the menus and the toolbar by name, and the windows are made on
// first use and deleted with this object.
#include "AdjustDialogs.h"
#include "CommandTable.h"
#include "frmConvert.h"
#include "frmFileProperties.h"
#include "platform/WindowSlot.h"

#include <QStringList>

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class ImageEngine;
class PictureDisplay;
class checkjpg;

class Viewers {
public:
    Viewers(AppState& state, CommandTable& commands, Dekora2& main, checkjpg& engineWindow, PictureDisplay& display);
    // No conversion outlives this object (it runs inside its own command); the windows go after.
    ~Viewers();
    Viewers(const Viewers&) = delete;
    Viewers& operator=(const Viewers&) = delete;

    // The Edit menu's flips and quarter turns of the shown picture.
    void mnuEditRotate90_Click();
    void mnuEditRotate180_Click();
    void mnuEditRotate270_Click();
    void mnuEditFlipHorizontal_Click();
    void mnuEditFlipVertical_Click();
    // A flip of what an engine instance holds, painted mirrored over itself (false: nothing held).
    bool FlipPicture(ImageEngine* engine, bool horizontal);

    void mnuEditImageColorBalances_Click();
    void mnuEditImageContrast_Click();

    // The File-menu commands; each acts on the shown picture as it was when the command started.
    void SaveImageAs();
    void SaveThumbnail();

    void mnuFileBatchConvertImages_Click();
    void mnuFileProperties_Click();

    platform::WindowSlot<frmAdjustColorBalance> colorBalance;
    platform::WindowSlot<frmAdjustContrastandBrightness> contrastAndBrightness;
    platform::WindowSlot<frmConvertFileType> convertFileType;
    platform::WindowSlot<frmConvertFileName> convertFileName;
    platform::WindowSlot<frmFileProperties> fileProperties;

private:
    void rotate(int direction, int turns);

    AppState& state_;
    CommandRegistrations registered_;
    Dekora2& main_;
    checkjpg& engineWindow_;
    PictureDisplay& display_;
    bool converting_ = false;  // a batch conversion runs
};

} // namespace vv
