#pragma once
// A list of picture paths with one current (selected) entry: the display list and the selection
// list. The main window's two list boxes show these; the procedures read and change them here.
#include "SelectionOrder.h"

#include <QAbstractListModel>
#include <QStringList>

namespace vv {

class PictureListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // AsInserted keeps the order entries come in (the display list); Sorted puts an entry added
    // one at a time at its place in selection-list order (the selection list).
    enum class Order { AsInserted, Sorted };
    explicit PictureListModel(Order order = Order::AsInserted, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Order order() const { return order_; }
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // The entry at a 0-based row; empty outside the list.
    QString text(int row) const { return entries_.value(row); }
    const QStringList& entries() const { return entries_; }

    // The selected row, -1 when none; its text, empty when none.
    int currentRow() const { return current_; }
    QString currentText() const { return text(current_); }
    // Selects a row (-1: none). A change announces itself (currentRowChanged): the display list's
    // selection rule shows the entry. The quiet form only moves the selection (the views follow).
    void setCurrentRow(int row);
    void setCurrentRowQuietly(int row);

    // Changes of the entries. The selected entry stays selected where it moves; a removed
    // selected entry leaves no selection. None of them announces a change of the selection.
    void append(const QString& path);
    void append(const QStringList& paths);
    // At its place in selection-list order (after its equals); returns its row.
    int insertSorted(const QString& path);
    void insert(int row, const QString& path);
    void removeAt(int row);
    // Moves the entry at `from` to row `to` (both 0-based, `to` counted after the removal).
    void move(int from, int to);
    void clear();
    // Replaces every entry; nothing is selected afterwards.
    void setEntries(const QStringList& entries);

    // True while a change of the entries is under way (a view ignores its own selection's
    // changes then: they come from the change, not from the user).
    bool isChanging() const { return changing_ > 0; }

signals:
    // The number of entries changed.
    void countChanged(int count);
    // The selected entry changed by a selection (a click, keys or a procedure that selects).
    void currentRowChanged(int row);
    // The selected row moved, announced or not: the views follow it.
    void currentRowMoved(int row);

private:
    struct Changing;
    void moveCurrent(int row);
    QStringList entries_;
    int current_ = -1;
    int changing_ = 0;
    Order order_;
};

} // namespace vv
