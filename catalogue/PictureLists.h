#pragma once
// Moving paths between the selection list and the display list, and within the display list.
#include "ListFile.h" // kMaxListEntries: a list holds at most 32767 entries

#include <QString>

namespace vv {

class AppState;
class CommandTable;
class ControlStates;
class Dekora2;
class PictureDisplay;
class StatusBar;

class PictureLists {
public:
    // Registers the Picture menu's list commands and File > Clear.
    PictureLists(AppState& state, Dekora2& main, PictureDisplay& display, StatusBar& statusBar,
                 ControlStates& controlStates, CommandTable& commands);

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

private:
    template <typename F>
    void rearrangeDisplayList(F&& change, int selectRow);

    AppState& state_;
    Dekora2& main_;
    PictureDisplay& display_;
    StatusBar& statusBar_;
    ControlStates& controlStates_;
};

} // namespace vv
