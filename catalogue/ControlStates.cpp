/*
 * Enables the menus, buttons and toolbar buttons and colours the two lists from three tests:
 * whether the display list widget has entries, whether the selection list widget has entries, and
 * whether the state's display list counts any.
 */
#include "ControlStates.h"

#include "AppState.h"

#include <QPushButton>

#include "Dekora2.h"
#include "ListBox.h"
#include "MenuTable.h"
#include "StatusBar.h"
#include "Toolbar.h"

namespace vv {

namespace {
const QRgb kEmptyList = qRgb(0x80, 0x80, 0x80);
const QRgb kFilledList = qRgb(0xC0, 0xC0, 0xFF);

const char* const kGroup1Menus[] = {"mnuPictureRemoveOne", "mnuPictureRemoveAll"};
const char* const kGroup2Menus[] = {"mnuPictureAddOne", "mnuPictureAddAll"};
const char* const kGroup3Menus[] = {
    "mnuEdit", "mnuPicture", "mnuPictureNext", "mnuPicturePrevious", "mnuFileSaveImageAs",
    "mnuFileSaveThumbnail", "mnuSlideShow", "mnuFileSave", "mnuFileSaveAs", "mnuFileClear",
    "mnuEditRotateImage", "mnuPictureCopy", "mnuEditFlipImage", "mnuEditZoom", "mnuEditImageContrast",
    "mnuEditImageColorBalances", "mnuPictureViewer", "mnuPictureThumbNailViewer", "mnuPictureImageSummary",
    "mnuPictureDesktopWallpaper", "mnuFileProperties"};
} // namespace

void ControlStates::UpdateControlStates()
{
    Dekora2* w = &main_;
    MenuTree& m = w->menus;

    // Removing and reordering need display entries; the list shows grey when empty and light blue
    // when filled.
    const bool display = w->LstRight->count() > 0;
    w->LstRight->setBackColor(display ? kFilledList : kEmptyList);
    for (const char* name : kGroup1Menus)
        m.setEnabled(QString::fromLatin1(name), display);
    for (QPushButton* b : {w->cmdLeftOne, w->cmdLeftAll, w->cmdUp, w->cmdDown})
        b->setEnabled(display);

    // Adding needs entries in the selection list.
    const bool selection = w->LstLeft->count() > 0;
    for (const char* name : kGroup2Menus)
        m.setEnabled(QString::fromLatin1(name), selection);
    w->cmdRightOne->setEnabled(selection);
    w->cmdRightAll->setEnabled(selection);
    w->LstLeft->setBackColor(selection ? kFilledList : kEmptyList);

    // This test reads the state's model, not the widget, and governs most of the picture and file
    // commands.
    const bool counted = state_.displayList.count() != 0;
    for (const char* name : kGroup3Menus)
        m.setEnabled(QString::fromLatin1(name), counted);
    // Only toolbar buttons whose row is marked offWhenEmpty follow the count; the others keep
    // their state.
    for (int n = 1; n <= kToolbarButtons; ++n)
        if (toolbarButtonRow(n).offWhenEmpty)
            w->Toolbar1->setButtonEnabled(n, counted);
    // An empty list clears status panel 2's picture and the pane's picture; a filled list leaves
    // both as they are.
    if (!counted) {
        w->StatusBar1->setPanelPicture(2, QPixmap());
        w->Picture1->setImage1Picture(QImage());
    }
}

} // namespace vv
