#pragma once
namespace vv {
// Makes the main window's commands match the two lists and the count label.
void UpdateControlStates();
}
