#include "ListBox.h"

#include <QScrollBar>

namespace vv {

ListBox::ListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Always present: a bar that comes and goes with the range changes the viewport, which lays
    // the view out again and changes the range back, without end.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideNone);
    setBackColor(qRgb(0xC0, 0xC0, 0xFF));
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
    QListWidget::updateGeometries();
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
    const int row = listIndex();
    return row >= 0 ? item(row)->text() : QString();
}

int ListBox::listIndex() const
{
    QListWidgetItem* it = currentItem();
    return it && it->isSelected() ? row(it) : -1;
}

void ListBox::setListIndex(int row)
{
    setCurrentRow(row);
    // The view scrolls to a new current entry only while it is shown; a slide show or the tray
    // may step through the list while the window is hidden.
    if (QListWidgetItem* it = item(row))
        scrollToItem(it, QAbstractItemView::EnsureVisible);
}

} // namespace vv
