#pragma once
// The information windows: the splash screen, the about box and its system information, tips of
// the day, the help file and the browser window. Their owner builds this after the command table;
// it registers Help > "&Redisplay Splash Screen", "&Tip of the Day", "&About", the help item, the
// three web items, the toolbar's "About" key and the start-up's splash and tips commands.
#include "CommandTable.h"
#include "platform/WindowSlot.h"

namespace vv {

class CommandTable;

namespace info {
class frmAbout;
class frmBrowser;
class frmSplash;
class frmTip;
} // namespace info

class Info {
public:
    explicit Info(CommandTable& commands);
    ~Info();
    Info(const Info&) = delete;
    Info& operator=(const Info&) = delete;

    // Help > "Vistrel-View &Help": the help file, through the desktop's opener. False when the
    // file is not there or nothing opened it.
    bool mnuHelpHelp_Click();
    // Help > "&Redisplay Splash Screen": the splash, without its timer, until Close.
    void mnuHelpDisplaySplashScreen_Click();
    // Start-up: the tips, modal (tests drive them through platform::ModalRunner<info::frmTip>);
    // nothing shows when the tips are switched off.
    void ShowTipsAtStartup();
    // Help > "&Tip of the Day".
    void mnuHelpTipOfTheDay_Click();
    // Shows the about box modally (tests drive it through platform::ModalRunner<info::frmAbout>).
    void ShowAboutBox();
    // The Help menu's three web items: the browser window on tab 0, 1 or 2.
    void showBrowserTab(int tab);

    // The windows. The splash and the about box are loaded when made; the browser loads at the
    // first touch of its tabs.
    platform::WindowSlot<info::frmSplash>& splashWindow() { return splash_; }
    platform::WindowSlot<info::frmAbout>& aboutWindow() { return about_; }
    platform::WindowSlot<info::frmBrowser>& browserWindow() { return browser_; }
    platform::WindowSlot<info::frmTip>& tipWindow() { return tip_; }
    // The tips window, made and loaded when it is not: nullptr when its load unloaded it again
    // (tips switched off).
    info::frmTip* loadTipWindow();

    // Unloading: hidden at once, deleted when control is back in the event loop.
    void unloadSplash();
    void unloadTip();
    void unloadAbout();
    // Closed by the user, the browser is unloaded: the next web item loads its pages again.
    void unloadBrowser();
    // At once: the web engine's profile goes when the application ends, and its pages must be
    // gone before it.
    void deleteBrowserNow();

private:
    CommandRegistrations registered_;
    platform::WindowSlot<info::frmSplash> splash_;
    platform::WindowSlot<info::frmTip> tip_;
    platform::WindowSlot<info::frmAbout> about_;
    platform::WindowSlot<info::frmBrowser> browser_;
};

} // namespace vv
