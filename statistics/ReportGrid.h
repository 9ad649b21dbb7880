#pragma once
// The report window's grid as data: a header row, one row of seven cells per scanned entry (an
// empty fixed first cell, then drive, folder, file name, depth, dimensions and size), and the
// seven column widths in twips. The scan adds rows and sizes the columns; the window shows it.
#include "StatisticsScan.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace vv::stats {

inline constexpr int kGridColumns = 7;
inline constexpr int kTwipsPerPixel = 15;

// The width of a text in some font, in pixels.
using TextWidth = std::function<int(const QString&)>;

class ReportGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::array<QString, kGridColumns>;

    explicit ReportGrid(QObject* parent = nullptr);

    // The header and the starting widths: column 0 is 250 twips, columns 1 to 6 the width of
    // their width texts ("Drive:", "File Path:", ...) in the window's font.
    void load(const TextWidth& windowFont);

    static QString headerText(int column);
    static QString widthText(int column);

    // Adds one row below the others.
    void addItem(const EntryRecord& record);
    // Room for this many more rows (a scan knows its count).
    void reserveRows(int more);
    static Row rowOf(const EntryRecord& record);
    const Row& row(int i) const { return rows_[std::size_t(i)]; }
    int rows() const { return int(rows_.size()); }

    int colWidth(int column) const { return widths_[std::size_t(column)]; }
    void setColWidth(int column, int twips);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void columnWidthChanged(int column);

private:
    std::vector<Row> rows_;
    std::array<int, kGridColumns> widths_{};
};

// The column widths a scan tracks, in pixels: taken from the grid at its start, widened to every
// entry's texts, and set on the grid at its end with 90 twips to spare.
class ColumnWidthTracker {
public:
    void start(const ReportGrid& grid);
    void track(const EntryRecord& record, const TextWidth& textWidth);
    void finish(ReportGrid& grid) const;
    int width(int column) const { return widths_[std::size_t(column)]; }

private:
    std::array<int, kGridColumns> widths_{};
    // Widths measured already: a folder, a depth or a size comes back entry after entry.
    std::array<QHash<QString, int>, kGridColumns> known_;
};

} // namespace vv::stats
