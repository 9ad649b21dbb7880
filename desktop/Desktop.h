#pragma once
// Wiring of the desktop layer into the main window.
namespace vv {

class Dekora2;

// Connects the Slide Show menu items to their handlers, creates the slide-show timer and the tray
// window (without showing it), and registers the commands the catalogue runs. Call once, after
// the main window exists and before its start-up runs.
void installDesktop(Dekora2* main);

} // namespace vv
