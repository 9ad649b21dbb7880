#pragma once
// Wiring of the information windows into the main window: the splash screen, the about box and
// its system information, tips of the day, the help file and the browser window.
namespace vv {

class Dekora2;

// Connects Help > "&Redisplay Splash Screen", "&Tip of the Day", "&About", the help item and the
// three web items and the toolbar's "About" key, and registers the start-up's splash and tips
// commands. Call once, after the main window exists and before its start-up runs.
void installInfo(Dekora2* main);

// Help > "Vistrel-View &Help": the help file, through the desktop's opener. False when the file is
// not there or nothing opened it.
bool mnuHelpHelp_Click();

} // namespace vv
