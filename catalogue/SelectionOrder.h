#pragma once
// The selection list's order, shared by the list, the folder walk and the search's fill.
#include <QString>
#include <QStringList>

#include <algorithm>

namespace vv {

// Selection-list order: case-insensitive, then case-sensitive to break ties.
inline bool selectionListLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// Sorts paths in selection-list order.
inline void sortSelectionList(QStringList& paths)
{
    std::sort(paths.begin(), paths.end(), selectionListLess);
}

} // namespace vv
