/*
 * Owns the preferences dialog and sends the Tools menu items, the "filetype" key and the
 * ShowPreferences command to it, each opening one tab. The slot's factory makes and loads the
 * dialog on first use, and it stays loaded afterwards. Every entry goes through ShowPreferences,
 * which picks the tab before showing the dialog modally.
 */
#include "Options.h"

#include "AppState.h"
#include "CommandTable.h"
#include "OptionsControls.h"
#include "PictureDisplay.h"
#include "frmPreferences.h"

namespace vv {

Options::Options(AppState& state, CommandTable& commands, Dekora2& main, PictureDisplay& display,
                 Backgrounds& backgrounds)
    : state_(state)
    , commands_(commands)
    , main_(main)
    , display_(display)
    , backgrounds_(backgrounds)
    , registered_(commands)
{
    // Made on first use, when the engine window (made by the start-up) holds the view instance.
    dialog_.setFactory([this] {
        auto* d = new frmPreferences(main_, state_, commands_, display_, backgrounds_);
        // Form_Load runs once, when the dialog is made; later calls reuse the loaded dialog.
        d->Form_Load();
        return d;
    });
    CommandRegistrations& m = registered_;
    m.add(QStringLiteral("mnuOptionsFileTypes"), [this] { mnuOptionsFileTypes_Click(); });
    m.add(QStringLiteral("mnuOptionsScreenSettings"), [this] { mnuOptionsScreenSettings_Click(); });
    m.add(QStringLiteral("mnuOptionsGraphicViewingImageQuality"), [this] { mnuOptionsGraphicViewingImageQuality_Click(); });
    m.add(QStringLiteral("mnuOptionsSavingJPEGFileFormat"), [this] { mnuOptionsSavingJPEGFileFormat_Click(); });
    m.add(QStringLiteral("mnuOptionsAssociate"), [this] { mnuOptionsAssociate_Click(); });
    m.add(QStringLiteral("mnuOptionsToolbarSettings"), [this] { mnuOptionsToolbarSettings_Click(); });
    m.add(QStringLiteral("filetype"), [this] { ShowPreferences(0); });
    m.add(command::ShowPreferences, [this](int tab) { ShowPreferences(tab); });
}

Options::~Options()
{
    // The handlers capture this, so they are removed before the object goes.
    registered_.removeAll();
}

void Options::ShowPreferences(int tab)
{
    frmPreferences* dialog = dialog_.get();
    // The tab is chosen before showModal, which does not return until OK hides the dialog.
    dialog->SSTab1->setTab(tab);
    dialog->showModal();
}

// Each Tools item maps to a fixed tab, 0 to 5 in order; "filetype" also opens tab 0.
void Options::mnuOptionsFileTypes_Click() { ShowPreferences(0); }
void Options::mnuOptionsScreenSettings_Click() { ShowPreferences(1); }
void Options::mnuOptionsGraphicViewingImageQuality_Click() { ShowPreferences(2); }
void Options::mnuOptionsSavingJPEGFileFormat_Click() { ShowPreferences(3); }
void Options::mnuOptionsAssociate_Click() { ShowPreferences(4); }
void Options::mnuOptionsToolbarSettings_Click() { ShowPreferences(5); }

} // namespace vv
