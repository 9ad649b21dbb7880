#include "PictureLists.h"

#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "Paths.h"
#include "PictureDisplay.h"
#include "Transitional.h"
#include "StatusBar.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace vv {

namespace {

Dekora2* win()
{
    return Dekora2::instance();
}

// Rearranges the display list without the intermediate selections showing pictures, then
// selects the row; the selection rule shows it.
template <typename F>
void rearrangeDisplayList(F&& change, int selectRow)
{
    PictureListModel& list = transitional::state().displayList;
    change(list);
    list.setCurrentRowQuietly(selectRow);
    win()->LstRight->setListIndex(selectRow); // scrolls it into view
    SelectDisplayEntry();
}

void setExtent(ListBox* list)
{
    if (!list->isVisible())
        return; // a list that cannot take the focus (window hidden) keeps its extent
    list->setFocus();
    // Measured with the main window's own font, plus 72 pixels.
    const QFontMetricsF fm(win()->font());
    list->setHorizontalExtent(int(std::lround(fm.horizontalAdvance(list->selectedText()) + 72)));
}

} // namespace

void SetSelectionListExtent()
{
    setExtent(win()->LstLeft);
}

void SetDisplayListExtent()
{
    setExtent(win()->LstRight);
}

void ClearDisplayList()
{
    Dekora2* w = win();
    transitional::state().displayList.clear(); // the count label follows
    transitional::state().clearCurrentPicture();
    transitional::state().CurrentIndex = 0;
    UpdateStatusBar(QString(), 0);
    w->stopSlideShow();
    w->Picture1->setImage1Visible(false);
    w->Picture1->setImage1Rect(QRectF(0, 0, w->Picture1->width(), w->Picture1->height()));
    w->Picture1->setImage1Picture(QImage());
    w->Picture1->setImage1Visible(true);
    UpdateControlStates();
}

void RemoveOneFromDisplayList()
{
    Dekora2* w = win();
    const int i = w->LstRight->listIndex();
    if (i < 0)
        return;
    if (w->LstRight->count() == 1) {
        ClearDisplayList();
        UpdateControlStates();
        return;
    }
    rearrangeDisplayList([i](PictureListModel& list) { list.removeAt(i); }, i > 0 ? i - 1 : 0);
    w->LstRight->setFocus();
    SetDisplayListExtent();
    UpdateControlStates();
}

void AddOneToDisplayList()
{
    Dekora2* w = win();
    const int i = w->LstLeft->listIndex();
    if (i < 0)
        return;
    if (w->LstRight->count() >= kMaxListEntries)
        return; // the display list is full: nothing moves
    AppState& state = transitional::state();
    const QString p = w->LstLeft->text(i);
    state.displayList.append(p);
    w->LstRight->setListIndex(w->LstRight->count() - 1);
    state.selectionList.removeAt(i);
    state.selectionList.setCurrentRow(-1);
    w->LstRight->setListIndex(0);
    UpdateControlStates();
    SetDisplayListExtent();
}

void AddAllToDisplayList()
{
    Dekora2* w = win();
    if (w->LstLeft->count() == 0)
        return;
    const int room = kMaxListEntries - w->LstRight->count();
    const int n = w->LstLeft->count();
    QStringList paths;
    paths.reserve(std::min(n, std::max(room, 0)));
    for (int i = 0; i < n && i < room; ++i)
        paths << w->LstLeft->text(i);
    // One batch insert instead of one repaint per entry; the count label follows.
    transitional::state().displayList.append(paths);
    if (paths.size() < n) {
        // The display list filled up: what was added stays, the selection list keeps everything.
        UpdateControlStates();
        return;
    }
    w->LstRight->setListIndex(0);
    SetDisplayListExtent();
    transitional::state().selectionList.clear();
    UpdateControlStates();
}

void MoveDisplayEntryUp()
{
    Dekora2* w = win();
    const int i = w->LstRight->listIndex();
    if (i <= 0)
        return;
    rearrangeDisplayList([i](PictureListModel& list) { list.move(i, i - 1); }, i - 1);
    SetDisplayListExtent();
}

void MoveDisplayEntryDown()
{
    Dekora2* w = win();
    const int i = w->LstRight->listIndex();
    if (i < 0 || i >= w->LstRight->count() - 1)
        return;
    rearrangeDisplayList([i](PictureListModel& list) { list.move(i, i + 1); }, i + 1);
    SetDisplayListExtent();
}

void OpenDisplayListEntry()
{
    Dekora2* w = win();
    const int i = w->LstRight->listIndex();
    if (i < 0)
        return;
    transitional::state().CurrentIndex = i + 1;
    transitional::state().setCurrentPicture(transitional::state().CurrentIndex);
    ShowCurrentPicture(w->LstRight->text(i));
    SetDisplayListExtent();
}

void PreviewSelectionEntry()
{
    Dekora2* w = win();
    SetSelectionListExtent();
    const float z = GetZoomFactor();
    const QString p = w->LstLeft->selectedText();
    if (FileExists(p)) {
        DrawPicture(p, 0, z);
        UpdateStatusBar(p, 1);
    } else {
        UpdateStatusBar(FileNameOnly(p) + QStringLiteral(" - not available"), 0);
    }
}

bool AddToSelectionList(const QString& path)
{
    PictureListModel& list = transitional::state().selectionList;
    if (list.count() >= kMaxListEntries)
        return false;
    list.insertSorted(path);
    return true;
}

} // namespace vv
