#include "ListBox.h"

#include <QFontMetricsF>
#include <cmath>

#include <QScrollBar>

namespace vv {

ListBox::ListBox(QWidget* parent)
    : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Always present: a bar that comes and goes with the range changes the viewport, which lays
    // the view out again and changes the range back, without end.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setBackColor(qRgb(0xC0, 0xC0, 0xFF));
}

void ListBox::setList(PictureListModel* list)
{
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    setModel(list);
    if (!list)
        return;
    connect(list, &PictureListModel::currentRowMoved, this, &ListBox::showCurrent);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListBox::selectionMoved);
    showCurrent(list->currentRow());
}

void ListBox::showCurrent(int row)
{
    following_ = true;
    if (row >= 0)
        selectionModel()->setCurrentIndex(list_->index(row), QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    following_ = false;
}

void ListBox::selectionMoved()
{
    // A change of the entries carries the selection along in the list itself.
    if (following_ || !list_ || list_->isChanging())
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    list_->setCurrentRow(rows.isEmpty() ? -1 : rows.first().row());
}

void ListBox::setHorizontalExtent(int pixels)
{
    extent_ = std::max(0, pixels);
    updateGeometries();
}

void ListBox::updateGeometries()
{
    if (updating_)
        return; // showing or hiding the scroll bar lays the view out again
    updating_ = true;
    QListView::updateGeometries();
    // The sideways range follows the extent, not the longest entry.
    const int max = std::max(0, extent_ - viewport()->width());
    if (horizontalScrollBar()->maximum() != max || horizontalScrollBar()->minimum() != 0)
        horizontalScrollBar()->setRange(0, max);
    horizontalScrollBar()->setPageStep(viewport()->width());
    updating_ = false;
}

void ListBox::setBackColor(QRgb rgb)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(rgb));
    setPalette(p);
}

QRgb ListBox::backColor() const
{
    return palette().color(QPalette::Base).rgb();
}

QString ListBox::selectedText() const
{
    return list_ ? list_->currentText() : QString();
}

int ListBox::listIndex() const
{
    return list_ ? list_->currentRow() : -1;
}

void ListBox::setListIndex(int row)
{
    if (!list_)
        return;
    list_->setCurrentRow(row);
    // The view scrolls to a new current entry only while it is shown; a slide show or the tray
    // may step through the list while the window is hidden.
    if (row >= 0 && row < list_->count())
        scrollTo(list_->index(row), QAbstractItemView::EnsureVisible);
}

void ListBox::setCurrentRow(int row)
{
    if (list_)
        setCurrentIndex(list_->index(row));
}

void setListExtent(ListBox* list, const QFont& font)
{
    if (!list->isVisible())
        return; // a list that cannot take the focus (window hidden) keeps its extent
    list->setFocus();
    // Measured with the main window's own font, plus 72 pixels.
    const QFontMetricsF fm(font);
    list->setHorizontalExtent(int(std::lround(fm.horizontalAdvance(list->selectedText()) + 72)));
}

} // namespace vv
