#include "Info.h"

#include "CommandTable.h"
#include "HelpFile.h"
#include "frmAbout.h"
#include "frmBrowser.h"
#include "frmSplash.h"
#include "frmTip.h"
#include "Site.h"
#include "platform/Launch.h"
#include "platform/ModalRunner.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace vv {

Info::Info(CommandTable& commands) : registered_(commands)
{
    splash_.setFactory([this] {
        auto* w = new info::frmSplash(*this);
        w->Form_Load();
        return w;
    });
    tip_.setFactory([this] { return new info::frmTip(*this); });
    about_.setFactory([this] {
        auto* w = new info::frmAbout(*this);
        w->Form_Load();
        return w;
    });
    browser_.setFactory([this] {
        auto* w = new info::frmBrowser(*this);
        // Its pages go before the web engine's profile does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, w, [this] { deleteBrowserNow(); });
        return w;
    });

    auto on = [this](const char* name, std::function<void()> handler) {
        registered_.add(QString::fromLatin1(name), std::move(handler));
    };
    on("mnuHelpHelp", [this] { mnuHelpHelp_Click(); });
    on("mnuHelpDisplaySplashScreen", [this] { mnuHelpDisplaySplashScreen_Click(); });
    on("mnuHelpTipOfTheDay", [this] { mnuHelpTipOfTheDay_Click(); });
    on("mnuHelpAbout", [this] { ShowAboutBox(); });
    on("mnuHelpHomePage", [this] { showBrowserTab(0); });
    on("mnuHelpDownloadLatestVersion", [this] { showBrowserTab(1); });
    on("mnuHelpPictureLibrary", [this] { showBrowserTab(2); });
    on("About", [this] { ShowAboutBox(); });

    registered_.add(command::ShowStartupSplash, [this] {
        info::frmSplash* splash = splash_.get();
        splash->cmdClose->setVisible(false);
        splash->show();
    });
    registered_.add(command::FocusStartupSplash, [this] {
        info::frmSplash* splash = splash_.ifLoaded();
        if (!splash)
            return;
        splash->raise();
        splash->activateWindow();
    });
    registered_.add(command::EndStartupSplash, [this] {
        // Hidden, not unloaded: its own timer unloads it 10 seconds after its load.
        info::frmSplash* splash = splash_.ifLoaded();
        if (!splash)
            return;
        splash->hide();
        splash->cmdClose->setVisible(true);
    });
    registered_.add(command::ShowStartupTips, [this] { ShowTipsAtStartup(); });
}

Info::~Info()
{
    registered_.removeAll();
    // Nothing of its own runs in the background: the windows go with their slots.
    deleteBrowserNow();
}

bool Info::mnuHelpHelp_Click()
{
    const QString file = info::helpFile();
    if (file.isEmpty())
        return false;
    // The CHM viewer the set-up installs asks the desktop's MIME registry what a ".htm" page is;
    // without a web browser declaring text/html there it answers XHTML and shows the page source.
    // This switch (inherited through the opener) makes it take its own table: ".htm" is HTML.
    qputenv("wx_filesys_no_mimetypesmanager", "1");
    return platform::openUrl(QUrl::fromLocalFile(file));
}

// ---------------------------------------------------------------- splash

void Info::mnuHelpDisplaySplashScreen_Click()
{
    info::frmSplash* splash = splash_.get();
    splash->Timer1->stop(); // from now on it stays until Close
    splash->show();
    splash->raise();
}

void Info::unloadSplash()
{
    if (info::frmSplash* splash = splash_.ifLoaded()) {
        splash->Timer1->stop();
        splash_.unload();
    }
}

// ---------------------------------------------------------------- tips

info::frmTip* Info::loadTipWindow()
{
    if (info::frmTip* tip = tip_.ifLoaded())
        return tip;
    info::frmTip* tip = tip_.get();
    if (!tip->Form_Load())
        return nullptr; // switched off: the load unloaded it
    return tip;
}

void Info::unloadTip()
{
    tip_.unload();
}

void Info::ShowTipsAtStartup()
{
    if (info::frmTip* tip = loadTipWindow()) {
        tip->setModal(true);
        platform::ModalRunner<info::frmTip>::show(*tip);
    }
}

void Info::mnuHelpTipOfTheDay_Click()
{
    info::storeShowTipsAtStartup(true);
    if (info::frmTip* tip = loadTipWindow()) {
        tip->show();
        tip->raise();
        tip->activateWindow();
    }
}

// ---------------------------------------------------------------- about

void Info::ShowAboutBox()
{
    platform::ModalRunner<info::frmAbout>::show(*about_.get());
}

void Info::unloadAbout()
{
    about_.unload();
}

// ---------------------------------------------------------------- browser

void Info::showBrowserTab(int tab)
{
    info::frmBrowser* b = browser_.get();
    b->StartingAddress1 = info::downloadPageAddress();
    b->StartingAddress0 = info::homePageAddress();
    b->StartingAddress2 = info::photoLibraryAddress();
    b->setTab(tab); // loads the window, with the addresses set, when it is not loaded
    b->show();
    b->raise();
    b->activateWindow();
}

void Info::unloadBrowser()
{
    if (info::frmBrowser* b = browser_.ifLoaded()) {
        b->timTimer->stop();
        browser_.unload();
    }
}

void Info::deleteBrowserNow()
{
    delete browser_.ifLoaded();
}

} // namespace vv
