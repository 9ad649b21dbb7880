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
#include <QSignalBlocker>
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
    ListBox* list = Dekora2::instance()->LstRight;
    {
        const QSignalBlocker quiet(list);
        change(list);
        list->setListIndex(selectRow);
    }
    SelectDisplayEntry();
}

void setCount(int value)
{
    win()->lblCount->setText(QString::number(value));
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

int countLabelValue()
{
    const QString text = win()->lblCount->text();
    int i = 0;
    while (i < text.size() && text[i].isDigit())
        ++i;
    return i ? text.left(i).toInt() : 0;
}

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
    w->LstRight->clear();
    w->lblCount->setText(QStringLiteral("0"));
    w->CurrentPicture->setText(QString());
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
    rearrangeDisplayList([i](ListBox* list) { delete list->takeItem(i); }, i > 0 ? i - 1 : 0);
    w->LstRight->setFocus();
    setCount(countLabelValue() - 1);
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
    const QString p = w->LstLeft->item(i)->text();
    w->LstRight->addItem(p);
    w->LstRight->setListIndex(w->LstRight->count() - 1);
    delete w->LstLeft->takeItem(i);
    w->LstLeft->setCurrentRow(-1);
    w->LstLeft->clearSelection();
    setCount(countLabelValue() + 1);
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
        paths << w->LstLeft->item(i)->text();
    // One batch insert instead of one repaint per entry; the count follows the entries added.
    w->LstRight->addItems(paths);
    setCount(countLabelValue() + int(paths.size()));
    if (paths.size() < n) {
        // The display list filled up: what was added stays, the selection list keeps everything.
        UpdateControlStates();
        return;
    }
    w->LstRight->setListIndex(0);
    SetDisplayListExtent();
    w->LstLeft->clear();
    UpdateControlStates();
}

void MoveDisplayEntryUp()
{
    Dekora2* w = win();
    const int i = w->LstRight->listIndex();
    if (i <= 0)
        return;
    rearrangeDisplayList([i](ListBox* list) { list->insertItem(i - 1, list->takeItem(i)); }, i - 1);
    SetDisplayListExtent();
}

void MoveDisplayEntryDown()
{
    Dekora2* w = win();
    const int i = w->LstRight->listIndex();
    if (i < 0 || i >= w->LstRight->count() - 1)
        return;
    rearrangeDisplayList([i](ListBox* list) { list->insertItem(i + 1, list->takeItem(i)); }, i + 1);
    SetDisplayListExtent();
}

void OpenDisplayListEntry()
{
    Dekora2* w = win();
    const int i = w->LstRight->listIndex();
    if (i < 0)
        return;
    transitional::state().CurrentIndex = i + 1;
    w->CurrentPicture->setText(QString::number(transitional::state().CurrentIndex));
    ShowCurrentPicture(w->LstRight->item(i)->text());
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
    ListBox* list = win()->LstLeft;
    if (list->count() >= kMaxListEntries)
        return false;
    int lo = 0, hi = list->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (selectionListLess(path, list->item(mid)->text()))
            hi = mid;
        else
            lo = mid + 1;
    }
    list->insertItem(lo, path);
    return true;
}

} // namespace vv
