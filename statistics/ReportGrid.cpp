/*
 * The report grid as a table model. addItem appends each row between beginInsertRows and
 * endInsertRows, so attached views update as rows arrive. Widths are kept in twips at 15 to the
 * pixel. ColumnWidthTracker reads the widths at the start of a scan, widens them to each record's
 * texts, and writes them back at the end. Column 0 stays at its fixed 250 twips, because the loops
 * here start at column 1.
 */
#include "ReportGrid.h"

#include <QBrush>
#include <QColor>

#include <cmath>

namespace vv::stats {

namespace {
const char* const kHeaders[kGridColumns] = {"", "Drive:", "File Path", "File Name", "Colors", "Dim.", "File Size"};
// The width texts carry a colon that the headers lack, so "File Path:" sets the starting width
// while the header shows "File Path".
const char* const kWidthTexts[kGridColumns] = {"", "Drive:", "File Path:", "File Name:", "Colors:", "Dim.:", "File Size:"};
constexpr int kFixedColumnTwips = 250;
constexpr int kSpareTwips = 90;
} // namespace

ReportGrid::ReportGrid(QObject* parent)
    : QAbstractTableModel(parent)
{
    widths_[0] = kFixedColumnTwips;
}

QString ReportGrid::headerText(int column)
{
    // An out-of-range column is clamped: -1 gives column 0's empty header and 9 gives "File Size".
    return QString::fromLatin1(kHeaders[std::clamp(column, 0, kGridColumns - 1)]);
}

QString ReportGrid::widthText(int column)
{
    return QString::fromLatin1(kWidthTexts[std::clamp(column, 0, kGridColumns - 1)]);
}

void ReportGrid::load(const TextWidth& windowFont)
{
    setColWidth(0, kFixedColumnTwips);
    for (int c = 1; c < kGridColumns; ++c)
        setColWidth(c, windowFont(widthText(c)) * kTwipsPerPixel);
}

ReportGrid::Row ReportGrid::rowOf(const EntryRecord& r)
{
    // The first cell is always empty; it is the grey fixed column.
    return {QString(), r.drive, r.folder, r.fileName, r.depthText, r.dimensionText, r.sizeText};
}

void ReportGrid::addItem(const EntryRecord& record)
{
    const int at = rows();
    beginInsertRows({}, at, at);
    rows_.push_back(rowOf(record));
    endInsertRows();
}

void ReportGrid::reserveRows(int more)
{
    // A negative count reserves nothing more.
    rows_.reserve(rows_.size() + std::size_t(std::max(0, more)));
}

void ReportGrid::setColWidth(int column, int twips)
{
    if (column < 0 || column >= kGridColumns)
        return;
    // A negative width becomes 0, and the signal is sent even when the width has not changed.
    widths_[std::size_t(column)] = std::max(0, twips);
    emit columnWidthChanged(column);
}

int ReportGrid::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows();
}

int ReportGrid::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kGridColumns;
}

QVariant ReportGrid::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty variant.
    if (!index.isValid() || index.row() >= rows())
        return {};
    if (role == Qt::DisplayRole)
        return row(index.row())[std::size_t(index.column())];
    // Only column 0 gets the grey background.
    if (role == Qt::BackgroundRole && index.column() == 0)
        return QBrush(QColor(0xC0, 0xC0, 0xC0)); // the fixed column
    return {};
}

QVariant ReportGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headerText(section);
    return {};
}

void ColumnWidthTracker::start(const ReportGrid& grid)
{
    for (int c = 1; c < kGridColumns; ++c)
        widths_[std::size_t(c)] = int(std::lround(double(grid.colWidth(c)) / kTwipsPerPixel));
}

void ColumnWidthTracker::track(const EntryRecord& record, const TextWidth& textWidth)
{
    const ReportGrid::Row cells = ReportGrid::rowOf(record);
    for (int c = 1; c < kGridColumns; ++c) {
        const QString& text = cells[std::size_t(c)];
        // Empty cells are neither measured nor cached, and they leave the width as it is.
        if (text.isEmpty())
            continue;
        QHash<QString, int>& known = known_[std::size_t(c)];
        auto it = known.constFind(text);
        // Each distinct text is measured once per column; later entries with the same folder,
        // depth or size reuse the cached width.
        if (it == known.cend())
            it = known.insert(text, textWidth(text));
        // Widths only grow during a scan.
        widths_[std::size_t(c)] = std::max(widths_[std::size_t(c)], *it);
    }
}

void ColumnWidthTracker::finish(ReportGrid& grid) const
{
    for (int c = 1; c < kGridColumns; ++c)
        grid.setColWidth(c, widths_[std::size_t(c)] * kTwipsPerPixel + kSpareTwips);
}

} // namespace vv::stats
