#pragma once
// Makes the main window's commands match the two lists and the count.

namespace vv {

class AppState;
class Dekora2;

class ControlStates {
public:
    ControlStates(AppState& state, Dekora2& main) : state_(state), main_(main) {}
    void UpdateControlStates();

private:
    AppState& state_;
    Dekora2& main_;
};

} // namespace vv
