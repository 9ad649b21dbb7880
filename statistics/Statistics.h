#pragma once
// Wiring of the statistics windows into the main window.
namespace vv {

class Dekora2;

// Tools > "Graphic Image Information S&ummary" (Ctrl+F) opens the statistics window, which scans
// the main window's display list. Call once, after the main window exists.
void installStatistics(Dekora2* main);

// Shows the statistics window modally, as the menu item does (the options dialog's button too).
void ShowStatisticsWindow();

} // namespace vv
