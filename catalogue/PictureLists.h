#pragma once
// Moving paths between the selection list and the display list, and within the display list.
#include "ListFile.h" // kMaxListEntries: a list holds at most 32767 entries

#include <QString>

namespace vv {

void ClearDisplayList();
void RemoveOneFromDisplayList();
void AddOneToDisplayList();
void AddAllToDisplayList();
void MoveDisplayEntryUp();
void MoveDisplayEntryDown();
void OpenDisplayListEntry();
void PreviewSelectionEntry();
void SetSelectionListExtent();
void SetDisplayListExtent();

// Adds a path to the selection list at its sorted place; false when the list is full.
bool AddToSelectionList(const QString& path);

} // namespace vv
