/*
 * Holds picture paths and one current row for Qt views. Every change of the entries runs inside a
 * Changing guard, which raises the isChanging counter and, when it ends, emits countChanged if the
 * count differs. Row edits are wrapped in the QAbstractListModel begin/end calls. Afterwards
 * moveCurrent shifts current_ so the same entry stays selected, and it emits currentRowMoved only
 * on a real change. Only setCurrentRow also emits currentRowChanged, so edits never trigger the
 * selection rule.
 */
#include "PictureListModel.h"

#include <algorithm>

namespace vv {

// Marks a change of the entries from its start to its end, and announces the count after it.
struct PictureListModel::Changing {
    PictureListModel& list;
    // Captured on entry so the destructor can tell whether the change altered the count.
    const int countBefore;
    explicit Changing(PictureListModel& l)
        : list(l)
        , countBefore(l.count())
    {
        // A counter rather than a flag, so nested guards keep isChanging true until the outermost
        // one ends.
        ++list.changing_;
    }
    ~Changing()
    {
        // Lowered before emitting, so countChanged handlers already see isChanging false.
        --list.changing_;
        if (list.count() != countBefore)
            emit list.countChanged(list.count());
    }
};

PictureListModel::PictureListModel(Order order, QObject* parent)
    : QAbstractListModel(parent)
    , order_(order)
{
}

int PictureListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return entries_.at(index.row());
    return QVariant();
}

void PictureListModel::moveCurrent(int row)
{
    // A repeat of the same row emits nothing, so views never get a duplicate move.
    if (row == current_)
        return;
    current_ = row;
    emit currentRowMoved(row);
}

void PictureListModel::setCurrentRowQuietly(int row)
{
    // Out-of-range rows mean no selection: row 5 in a three-entry list gives -1.
    moveCurrent(row >= 0 && row < count() ? row : -1);
}

void PictureListModel::setCurrentRow(int row)
{
    const int before = current_;
    setCurrentRowQuietly(row);
    // Emits only on a real change: setCurrentRow(7) on three entries with none selected stays -1
    // and stays silent.
    if (current_ != before)
        emit currentRowChanged(current_);
}

void PictureListModel::append(const QString& path)
{
    insert(count(), path);
}

void PictureListModel::append(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    Changing changing(*this);
    // The new rows follow the old ones: three entries plus two paths announce rows 3 to 4.
    beginInsertRows(QModelIndex(), count(), count() + int(paths.size()) - 1);
    entries_.append(paths);
    endInsertRows();
}

int PictureListModel::insertSorted(const QString& path)
{
    // upper_bound places the path after any equal entries.
    const auto at = std::upper_bound(entries_.cbegin(), entries_.cend(), path, selectionListLess);
    const int row = int(at - entries_.cbegin());
    insert(row, path);
    return row;
}

void PictureListModel::insert(int row, const QString& path)
{
    // Row -2 becomes 0, and row 10 in a three-entry list becomes 3, an append.
    row = std::clamp(row, 0, count());
    {
        Changing changing(*this);
        beginInsertRows(QModelIndex(), row, row);
        entries_.insert(row, path);
        endInsertRows();
    }
    // Runs after the guard closes. With current 2, an insert at 2 moves it to 3, the same entry;
    // -1 never shifts.
    if (current_ >= row)
        moveCurrent(current_ + 1);
}

void PictureListModel::removeAt(int row)
{
    if (row < 0 || row >= count())
        return;
    {
        Changing changing(*this);
        beginRemoveRows(QModelIndex(), row, row);
        entries_.removeAt(row);
        endRemoveRows();
    }
    if (current_ == row)
        moveCurrent(-1);
    else if (current_ > row)
        moveCurrent(current_ - 1);
}

void PictureListModel::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    {
        Changing changing(*this);
        // The model's own numbering: the row before which the moved entry lands.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        // QStringList::move takes the final index, while beginMoveRows wants the row before which
        // it lands: move(1,3) announces destination 4.
        entries_.move(from, to);
        endMoveRows();
    }
    // Entries between from and to shift by one: with current 2, move(0,3) makes it 1, and
    // move(3,0) makes it 3.
    if (current_ == from)
        moveCurrent(to);
    else if (from < current_ && to >= current_)
        moveCurrent(current_ - 1);
    else if (from > current_ && to <= current_)
        moveCurrent(current_ + 1);
}

void PictureListModel::clear()
{
    setEntries(QStringList());
}

void PictureListModel::setEntries(const QStringList& entries)
{
    {
        Changing changing(*this);
        beginResetModel();
        entries_ = entries;
        current_ = -1;
        endResetModel();
    }
    // Emitted directly because current_ is already -1, so moveCurrent would stay silent.
    emit currentRowMoved(-1);
}

} // namespace vv
