#include "Options.h"
#include "Transitional.h"

#include "OptionsControls.h"
#include "frmPreferences.h"
#include "catalogue/Dekora2.h"
#include "catalogue/DirectoryDialog.h"

namespace vv {

void ShowPreferences(int tab)
{
    frmPreferences* dialog = frmPreferences::instance();
    dialog->SSTab1->setTab(tab);
    dialog->showModal();
}

void mnuOptionsFileTypes_Click() { ShowPreferences(0); }
void mnuOptionsScreenSettings_Click() { ShowPreferences(1); }
void mnuOptionsGraphicViewingImageQuality_Click() { ShowPreferences(2); }
void mnuOptionsSavingJPEGFileFormat_Click() { ShowPreferences(3); }
void mnuOptionsAssociate_Click() { ShowPreferences(4); }
void mnuOptionsToolbarSettings_Click() { ShowPreferences(5); }

void installOptions(Dekora2* main)
{
    // The engine window is made by the start-up; the dialog takes its view instance when first shown.
    frmPreferences::setOwner(main, &transitional::state().preferences, nullptr);
    CommandTable& m = transitional::commands();
    m.add(QStringLiteral("mnuOptionsFileTypes"), [] { mnuOptionsFileTypes_Click(); });
    m.add(QStringLiteral("mnuOptionsScreenSettings"), [] { mnuOptionsScreenSettings_Click(); });
    m.add(QStringLiteral("mnuOptionsGraphicViewingImageQuality"), [] { mnuOptionsGraphicViewingImageQuality_Click(); });
    m.add(QStringLiteral("mnuOptionsSavingJPEGFileFormat"), [] { mnuOptionsSavingJPEGFileFormat_Click(); });
    m.add(QStringLiteral("mnuOptionsAssociate"), [] { mnuOptionsAssociate_Click(); });
    m.add(QStringLiteral("mnuOptionsToolbarSettings"), [] { mnuOptionsToolbarSettings_Click(); });
    transitional::commands().add(QStringLiteral("filetype"), [] { ShowPreferences(0); });
    transitional::commands().add(command::ShowPreferences, [](int tab) { ShowPreferences(tab); });
}

} // namespace vv
