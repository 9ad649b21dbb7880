/*
 * Wires the editing commands into the command table by name and gives each window slot a factory
 * that builds its window on first use. The factories capture this and the references held by
 * Viewers, so they build windows against the main window, the display, the engine window and the
 * program state passed in at construction.
 */
#include "Viewers.h"

#include "CommandTable.h"
#include "Dekora2.h"
#include "OwnedWindow.h"

namespace vv {

Viewers::Viewers(AppState& state, CommandTable& commands, Dekora2& main, checkjpg& engineWindow, PictureDisplay& display)
    : state_(state), registered_(commands), main_(main), engineWindow_(engineWindow), display_(display)
{
    colorBalance.setFactory([this] {
        auto* w = new frmAdjustColorBalance(main_, display_);
        // The two colour dialogs and the properties window are tied to their own slot with
        // unloadsThroughSlot; the two conversion windows are not, and receive only the main
        // window's icon.
        unloadsThroughSlot(w, colorBalance);
        return w;
    });
    contrastAndBrightness.setFactory([this] {
        auto* w = new frmAdjustContrastandBrightness(main_, display_);
        unloadsThroughSlot(w, contrastAndBrightness);
        return w;
    });
    convertFileType.setFactory([this] { return new frmConvertFileType(main_.windowIcon()); });
    convertFileName.setFactory([this] { return new frmConvertFileName(main_.windowIcon()); });
    fileProperties.setFactory([this] {
        auto* w = new frmFileProperties(state_, main_, engineWindow_);
        unloadsThroughSlot(w, fileProperties);
        return w;
    });

    // on registers a member handler under a name; each registration captures this, which is why
    // the destructor removes them all.
    auto on = [this](const char* name, void (Viewers::*handler)()) {
        const QString key = QString::fromLatin1(name);
        registered_.add(key, [this, handler] { (this->*handler)(); });
    };
    on("mnuEditRotate90", &Viewers::mnuEditRotate90_Click);
    on("mnuEditRotate180", &Viewers::mnuEditRotate180_Click);
    on("mnuEditRotate270", &Viewers::mnuEditRotate270_Click);
    on("mnuEditFlipHorizontal", &Viewers::mnuEditFlipHorizontal_Click);
    on("mnuEditFlipVertical", &Viewers::mnuEditFlipVertical_Click);
    on("mnuEditImageColorBalances", &Viewers::mnuEditImageColorBalances_Click);
    on("mnuEditImageContrast", &Viewers::mnuEditImageContrast_Click);
    on("mnuFileSaveImageAs", &Viewers::SaveImageAs);
    on("mnuFileSaveThumbnail", &Viewers::SaveThumbnail);
    on("mnuFileBatchConvertImages", &Viewers::mnuFileBatchConvertImages_Click);
    on("mnuFileProperties", &Viewers::mnuFileProperties_Click);

    // The toolbar keys.
    on("color", &Viewers::mnuEditImageColorBalances_Click);
    on("bright", &Viewers::mnuEditImageContrast_Click);
    on("rotate", &Viewers::mnuEditRotate90_Click);
}

Viewers::~Viewers()
{
    // Nothing runs these commands once this object is gone. The windows go with their slots,
    // without touching the main window or the engines (the exit may have unloaded those already).
    registered_.removeAll();
}

} // namespace vv
