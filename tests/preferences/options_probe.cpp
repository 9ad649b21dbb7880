// The program's start-up as app/main.cpp runs it, with a script in place of the user: it opens the
// options dialog from the Tools menu, changes settings there (or reports what the dialog and the
// main window show), and ends with File > Exit. VV_OPTIONS_PROBE names the script.
#include "AppState.h"
#include "Backgrounds.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "Decode.h"
#include "Dekora2.h"
#include "Desktop.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "Options.h"
#include "OptionsControls.h"
#include "Startup.h"
#include "Toolbar.h"
#include "frmPreferences.h"
#include "platform/FileDialog.h"
#include "platform/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

using namespace vv;

namespace {

// Returns the position of the first checked button in a three-button group, or -1 when none is
// checked; the test expects 0 for every such group at its design values.
int checkedIndex(QRadioButton* const (&buttons)[3])
{
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

// Settings the file keeps, and some it does not, changed as a user would.
void changeSettings(frmPreferences& d)
{
    // The dialog is shown first so that the list on the fourth tab has laid-out item rectangles
    // for the click at row 3 below.
    d.show();
    d.SSTab1->setTab(0);
    d.cmdWebFormats->click();
    d.chkFileType[1]->click(); // ART on as well
    d.SSTab1->setTab(1);
    QTest::mouseClick(d.lblDekora2Color[3], Qt::LeftButton);
    d.chkStretch->click();
    d.chkCountFileSize->click();
    d.SSTab1->setTab(2);
    // Selecting all first makes the typed "55" replace the quality text instead of adding to it.
    d.txtJPGQuality->selectAll();
    QTest::keyClicks(d.txtJPGQuality, QStringLiteral("55"));
    d.udJPGSmoothing->downButton()->click();
    d.chkJPGOptimize->click();
    d.optJPGDitherSaving[2]->click();
    d.chkFancyUpsizing->click();
    d.optDCTMethod[2]->click();
    d.optDither[1]->click();
    d.SSTab1->setTab(3);
    QListWidget* list = d.List1;
    // After this click the test expects row 3 to be the only unselected row and toolbar button 4
    // to be hidden.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    d.sldThumbNailSize->setValue(150);
    d.chkThumbNailStyle->click();
    // OK applies the changes. The test then reads the settings file that the run leaves behind.
    d.cmdOK->click();
}

// Turning on the alternative menu background enables Select. Select goes to the file dialog
// handler set in main, which answers with the picture named by VV_OPTIONS_PICTURE.
void chooseBackground(frmPreferences& d)
{
    d.show();
    d.chkMenuAltBackground->click();
    d.cmdMenuSelect->click();
    d.cmdOK->click();
}

// Gathers the dialog's widgets and the live state of the main window and engine into one JSON
// object. It prints this as a single "REPORT " line, which the test finds in the output.
void report(frmPreferences& d, Catalogue& catalogue)
{
    const PreferenceValues defaults;
    QJsonObject o;
    QJsonArray types;
    // File types are numbered from 1 to kFileTypeCount, not from 0.
    for (int k = 1; k <= kFileTypeCount; ++k)
        if (d.chkFileType[k]->isChecked())
            types << PreferenceValues::fileTypeName(k);
    o[QStringLiteral("types")] = types;
    QJsonArray rows, hidden;
    Dekora2* w = &catalogue.mainWindow();
    // List rows count from 0 and toolbar buttons from 1, so row r matches button r + 1. For
    // example, row 3 matches button 4.
    for (int row = 0; row < kToolbarButtonCount; ++row) {
        if (!d.List1->item(row)->isSelected())
            rows << row;
        if (w->Toolbar1->button(row + 1)->isHidden())
            hidden << row + 1;
    }
    o[QStringLiteral("unselectedRows")] = rows;
    o[QStringLiteral("hiddenButtons")] = hidden;
    o[QStringLiteral("stretch")] = d.chkStretch->isChecked();
    o[QStringLiteral("altBackground")] = d.chkMenuAltBackground->isChecked();
    o[QStringLiteral("selectEnabled")] = d.cmdMenuSelect->isEnabled();
    o[QStringLiteral("countTypes")] = d.chkCountFileTypes->isChecked();
    o[QStringLiteral("countSize")] = d.chkCountFileSize->isChecked();
    o[QStringLiteral("countDepth")] = d.chkCountFileColorDepth->isChecked();
    o[QStringLiteral("quality")] = d.txtJPGQuality->text();
    o[QStringLiteral("smoothing")] = d.txtJPGSmoothing->text();
    o[QStringLiteral("optimize")] = d.chkJPGOptimize->isChecked();
    o[QStringLiteral("ditherSaving")] = checkedIndex(d.optJPGDitherSaving);
    o[QStringLiteral("thumbSize")] = d.sldThumbNailSize->value();
    o[QStringLiteral("thumbStyle")] = d.chkThumbNailStyle->isChecked();
    o[QStringLiteral("fancy")] = d.chkFancyUpsizing->isChecked();
    o[QStringLiteral("twoPass")] = d.chkTwoPassQuantize->isChecked();
    o[QStringLiteral("dither")] = checkedIndex(d.optDither);
    o[QStringLiteral("jpgDither")] = checkedIndex(d.optJPGDither);
    o[QStringLiteral("dct")] = checkedIndex(d.optDCTMethod);
    // These values come from the engine and not from the dialog, so the test can check that the
    // engine keeps its own defaults from one run to the next.
    ImageEngine* engine = catalogue.engineWindow().Picture1;
    o[QStringLiteral("engineFancy")] = engine->JpegFancyUpsizing();
    o[QStringLiteral("engineDct")] = engine->JpegDctMethod();
    o[QStringLiteral("engineDither")] = engine->DitherMode();
    o[QStringLiteral("gradient")] = w->client->gradient;
    o[QStringLiteral("ColorMNU")] = catalogue.state().ColorMNU;
    o[QStringLiteral("altPictureWidth")] = w->client->alternatePicture.width();
    o[QStringLiteral("altPictureHeight")] = w->client->alternatePicture.height();
    // Compact output keeps the object on one line. The flush pushes it into the pipe before Exit
    // ends the process.
    std::printf("REPORT %s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // These names form the program folder path under XDG_DATA_HOME that the test reads the
    // settings from.
    QCoreApplication::setOrganizationName(QStringLiteral("Morvane-Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Vistrel-View"));
    // Closing a window does not end app.exec by itself. The run ends through File > Exit or
    // through the exit in the termination handler.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    initialiseCodecs(argv[0]);

    // Built as the program's owner builds them, in its order.
    AppState state;
    CommandTable commands;
    Catalogue catalogue(state, commands);
    Dekora2* main = &catalogue.mainWindow();
    Desktop desktop(state, commands, *main, catalogue.display());
    Options options(state, commands, *main, catalogue.display(), catalogue.backgrounds());
    // A kill reaches the main window's close request, as in the program.
    const TerminationSignals terminations([&catalogue] {
        // Closing the main window takes the program's normal shutdown path. Before the window has
        // loaded, the event loop is simply left with code 0.
        if (catalogue.isMainWindowLoaded())
            catalogue.mainWindow().close();
        else
            QCoreApplication::exit(0);
    });

    const QString script = qEnvironmentVariable("VV_OPTIONS_PROBE");
    const QString picture = qEnvironmentVariable("VV_OPTIONS_PICTURE");
    // Every file request gets the picture path as its answer. When no picture is set, the answer
    // counts as not accepted.
    platform::setFileDialogHandler([picture](const platform::FileDialogRequest&) {
        return platform::FileDialogAnswer{!picture.isEmpty(), picture, 1};
    });
    // Any other script, including an empty one, produces the report.
    if (script == QLatin1String("change"))
        platform::ModalRunner<frmPreferences>::runner = changeSettings;
    else if (script == QLatin1String("background"))
        platform::ModalRunner<frmPreferences>::runner = chooseBackground;
    else
        platform::ModalRunner<frmPreferences>::runner = [&catalogue](frmPreferences& d) { report(d, catalogue); };

    // Exit code 2 makes a failed load show in the test, which expects 0.
    if (!main->Form_Load(QString()))
        return 2;
    // Once the window is up: Tools > Background Settings / Report Info, then File > Exit.
    QTimer::singleShot(100, main, [main] {
        // The dialog this opens is driven by the runner chosen above instead of by a user.
        main->menus.action(QStringLiteral("mnuOptionsScreenSettings"))->trigger();
        // Exit ends the run. The test relies on this to write the settings file and to return code
        // 0.
        main->menus.action(QStringLiteral("mnuFileExit"))->trigger();
    });
    return app.exec();
}
