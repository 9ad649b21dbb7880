/*
 * Moves paths between the selection list (LstLeft) and the display list (LstRight) held in
 * AppState. Each list holds at most kMaxListEntries, and the constructor registers the menu
 * commands. Reordering and removal go through rearrangeDisplayList, so the intermediate changes
 * select quietly and only the final row shows a picture, through
 * PictureDisplay::SelectDisplayEntry. Most actions end by refreshing control states and the list's
 * horizontal extent.
 */
#include "PictureLists.h"

#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "Paths.h"
#include "PictureDisplay.h"
#include "AppState.h"
#include "CommandTable.h"
#include "StatusBar.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

namespace vv {

PictureLists::PictureLists(AppState& state, Dekora2& main, PictureDisplay& display, StatusBar& statusBar,
                           ControlStates& controlStates, CommandTable& commands)
    : state_(state), main_(main), display_(display), statusBar_(statusBar), controlStates_(controlStates)
{
    commands.add(QStringLiteral("mnuFileClear"), [this] { ClearDisplayList(); });
    commands.add(QStringLiteral("mnuPictureAddOne"), [this] { AddOneToDisplayList(); });
    commands.add(QStringLiteral("mnuPictureAddAll"), [this] { AddAllToDisplayList(); });
    commands.add(QStringLiteral("mnuPictureRemoveOne"), [this] { RemoveOneFromDisplayList(); });
    // Remove All and File > Clear run the same clear.
    commands.add(QStringLiteral("mnuPictureRemoveAll"), [this] { ClearDisplayList(); });
}

// Rearranges the display list without the intermediate selections showing pictures, then
// selects the row; the selection rule shows it.
template <typename F>
void PictureLists::rearrangeDisplayList(F&& change, int selectRow)
{
    PictureListModel& list = state_.displayList;
    change(list);
    // Quiet, so no currentRowChanged fires; the picture is shown once, by the explicit call below.
    list.setCurrentRowQuietly(selectRow);
    main_.LstRight->setListIndex(selectRow); // scrolls it into view
    display_.SelectDisplayEntry();
}

void PictureLists::SetSelectionListExtent()
{
    setListExtent(main_.LstLeft, main_.font());
}

void PictureLists::SetDisplayListExtent()
{
    setListExtent(main_.LstRight, main_.font());
}

void PictureLists::ClearDisplayList()
{
    Dekora2* w = &main_;
    state_.displayList.clear(); // the count label follows
    state_.clearCurrentPicture();
    // CurrentIndex is 1-based elsewhere (row + 1), so 0 means none.
    state_.CurrentIndex = 0;
    statusBar_.UpdateStatusBar(QString(), 0);
    w->stopSlideShow();
    // Hidden while the frame is reset to the whole pane and emptied, then shown blank.
    w->Picture1->setImage1Visible(false);
    w->Picture1->setImage1Rect(QRectF(0, 0, w->Picture1->width(), w->Picture1->height()));
    w->Picture1->setImage1Picture(QImage());
    w->Picture1->setImage1Visible(true);
    controlStates_.UpdateControlStates();
}

void PictureLists::RemoveOneFromDisplayList()
{
    Dekora2* w = &main_;
    const int i = w->LstRight->listIndex();
    if (i < 0)
        return;
    // Removing the last entry clears the view and state instead of selecting a neighbour.
    if (w->LstRight->count() == 1) {
        ClearDisplayList();
        controlStates_.UpdateControlStates();
        return;
    }
    // Selects the entry before the removed one: removing row 3 selects 2, and removing row 0
    // selects the former row 1, now 0.
    rearrangeDisplayList([i](PictureListModel& list) { list.removeAt(i); }, i > 0 ? i - 1 : 0);
    w->LstRight->setFocus();
    SetDisplayListExtent();
    controlStates_.UpdateControlStates();
}

void PictureLists::AddOneToDisplayList()
{
    Dekora2* w = &main_;
    const int i = w->LstLeft->listIndex();
    if (i < 0)
        return;
    if (w->LstRight->count() >= kMaxListEntries)
        return; // the display list is full: nothing moves
    AppState& state = state_;
    const QString p = w->LstLeft->text(i);
    // Appended to the end of the display list, then taken out of the selection list at the same
    // row.
    state.displayList.append(p);
    w->LstRight->setListIndex(w->LstRight->count() - 1);
    state.selectionList.removeAt(i);
    state.selectionList.setCurrentRow(-1);
    w->LstRight->setListIndex(0);
    controlStates_.UpdateControlStates();
    SetDisplayListExtent();
}

void PictureLists::AddAllToDisplayList()
{
    Dekora2* w = &main_;
    if (w->LstLeft->count() == 0)
        return;
    // Room can be zero or negative on a full list; reserve clamps it, and the loop then copies
    // nothing.
    const int room = kMaxListEntries - w->LstRight->count();
    const int n = w->LstLeft->count();
    QStringList paths;
    paths.reserve(std::min(n, std::max(room, 0)));
    for (int i = 0; i < n && i < room; ++i)
        paths << w->LstLeft->text(i);
    // One batch insert instead of one repaint per entry; the count label follows.
    state_.displayList.append(paths);
    // For example 32760 entries shown and 10 offered: room is 7, seven are appended, and all ten
    // stay in the selection list.
    if (paths.size() < n) {
        // The display list filled up: what was added stays, the selection list keeps everything.
        controlStates_.UpdateControlStates();
        return;
    }
    w->LstRight->setListIndex(0);
    SetDisplayListExtent();
    // Every path fitted, so the selection list is emptied.
    state_.selectionList.clear();
    controlStates_.UpdateControlStates();
}

void PictureLists::MoveDisplayEntryUp()
{
    Dekora2* w = &main_;
    const int i = w->LstRight->listIndex();
    // Stops on no selection or the first row.
    if (i <= 0)
        return;
    rearrangeDisplayList([i](PictureListModel& list) { list.move(i, i - 1); }, i - 1);
    SetDisplayListExtent();
}

void PictureLists::MoveDisplayEntryDown()
{
    Dekora2* w = &main_;
    const int i = w->LstRight->listIndex();
    // Stops on no selection or the last row.
    if (i < 0 || i >= w->LstRight->count() - 1)
        return;
    rearrangeDisplayList([i](PictureListModel& list) { list.move(i, i + 1); }, i + 1);
    SetDisplayListExtent();
}

void PictureLists::OpenDisplayListEntry()
{
    Dekora2* w = &main_;
    const int i = w->LstRight->listIndex();
    if (i < 0)
        return;
    // Stored 1-based, as ShowCurrentPicture reads CurrentIndex - 1 as the row.
    state_.CurrentIndex = i + 1;
    state_.setCurrentPicture(state_.CurrentIndex);
    display_.ShowCurrentPicture(w->LstRight->text(i));
    SetDisplayListExtent();
}

void PictureLists::PreviewSelectionEntry()
{
    Dekora2* w = &main_;
    SetSelectionListExtent();
    const float z = display_.GetZoomFactor();
    const QString p = w->LstLeft->selectedText();
    if (FileExists(p)) {
        // loaded 0 makes DrawPicture load the file before placing it.
        display_.DrawPicture(p, 0, z);
        statusBar_.UpdateStatusBar(p, 1);
    } else {
        statusBar_.UpdateStatusBar(FileNameOnly(p) + QStringLiteral(" - not available"), 0);
    }
}

bool PictureLists::AddToSelectionList(const QString& path)
{
    PictureListModel& list = state_.selectionList;
    // A full list takes nothing and reports false; there is no eviction.
    if (list.count() >= kMaxListEntries)
        return false;
    list.insertSorted(path);
    return true;
}

} // namespace vv
