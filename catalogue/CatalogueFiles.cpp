/*
 * Connects the main window's File menu and toolbar keys to the settings file and the picture list
 * files. The load commands clear the display list, read a list file into the shared display list
 * and keep its picture count in lastNumPictures_, which selectStoredPicture then uses to select
 * the stored current picture and refresh the control states. The save commands build a picture
 * list from the display list and the current index, and show each message the write returns in its
 * own warning box. LoadSettings copies the file's values into the preferences, then applies them
 * to the toolbar, the background picture and the menu colour.
 */
#include "CatalogueFiles.h"

#include "Backgrounds.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "ListFile.h"
#include "Paths.h"
#include "PictureLists.h"
#include "SettingsFile.h"
#include "AppState.h"
#include "CommandTable.h"
#include "Startup.h"
#include "Toolbar.h"
#include "platform/Dialogs.h"
#include "platform/FileDialog.h"
#include "platform/Yield.h"
#include "preferences/PreferenceValues.h"

#include <QLabel>

namespace vv {

CatalogueFiles::CatalogueFiles(AppState& state, Dekora2& main, PictureLists& lists, ControlStates& controlStates,
                               Backgrounds& backgrounds, CommandTable& commands)
    : state_(state), main_(main), lists_(lists), controlStates_(controlStates), backgrounds_(backgrounds)
{
    commands.add(QStringLiteral("mnuFileSave"), [this] { mnuFileSave_Click(); });
    commands.add(QStringLiteral("mnuFileLoad"), [this] { mnuFileLoad_Click(); });
    commands.add(QStringLiteral("mnuFileSaveAs"), [this] { mnuFileSaveAs_Click(); });
    commands.add(QStringLiteral("mnuFileLoadAs"), [this] { mnuFileLoadAs_Click(); });
    // The toolbar keys share the menu's work: "Load" runs the same reload as the menu item, and
    // "Save" calls SaveSettingsAndList, just as mnuFileSave_Click does.
    commands.add(QStringLiteral("Load"), [this] { mnuFileLoad_Click(); });
    commands.add(QStringLiteral("Save"), [this] { SaveSettingsAndList(); });
}

void CatalogueFiles::tell(const QStringList& messages)
{
    // Each message gets its own modal warning box, one after another; an empty list shows nothing.
    for (const QString& m : messages)
        platform::messageBox(&main_, {m, QMessageBox::Warning, QMessageBox::Ok});
}

PictureList CatalogueFiles::displayList() const
{
    PictureList list;
    list.entries = state_.displayList.entries();
    // The index is kept as the state holds it, counting from 1, so a saved list records the
    // position that selectStoredPicture restores on a later load.
    list.currentIndex = state_.CurrentIndex;
    return list;
}

// The common reader: entries appended to the display list (the count label follows).
int CatalogueFiles::readIntoDisplayList(const QString& path)
{
    const ListLoadResult loaded = loadListFile(path, 0);
    // A missing file, or one without a header, adds nothing and returns 0, and CurrentIndex is
    // left as it was.
    if (!loaded.fileFound || !loaded.read.headerFound)
        return 0;
    Dekora2* w = &main_;
    const PictureList& list = loaded.read.list;
    // The cap counts what the right list already holds. With room 3 and 5 entries in the file, mid
    // keeps the first three. std::max turns a negative room into 0, because a negative length
    // would make mid take the rest of the list.
    const int room = kMaxListEntries - w->LstRight->count();
    const QStringList entries = list.entries.mid(0, std::max(0, room));
    // Appending does not change the selection; the entries go in as one batch.
    state_.displayList.append(entries);
    // The file's index replaces the state's and is announced at once; selectStoredPicture later
    // clamps it and moves the list's selection to match.
    state_.CurrentIndex = list.currentIndex;
    state_.setCurrentPicture(state_.CurrentIndex);
    // Said once, at the load: the next save would otherwise shorten the file without a word.
    const int leftOut = int(list.entries.size() - entries.size()) + loaded.read.leftOut;
    if (leftOut > 0)
        tell({entriesNotLoadedMessage(path, leftOut)});
    // This is the file's NumPictures, not the number appended; selectStoredPicture only checks
    // that it is positive.
    return loaded.read.NumPictures;
}

void CatalogueFiles::selectStoredPicture(int numPictures)
{
    Dekora2* w = &main_;
    // Any load ends the command-line mode, even one that selects nothing, so the next
    // SaveSettingsAndList is given false for OpenedFromCommandLine.
    state_.OpenedFromCommandLine = false;
    if (numPictures <= 0 || w->LstRight->count() == 0)
        return;
    // An index of 0 becomes 1. An index past the end, such as 7 with 5 entries, leaves the
    // selection alone and skips the control-state update.
    if (state_.CurrentIndex < 1)
        state_.CurrentIndex = 1;
    if (state_.CurrentIndex > w->LstRight->count())
        return;
    w->LstRight->setListIndex(state_.CurrentIndex - 1); // the selection shows the picture
    state_.CurrentFile = w->LstRight->selectedText();
    state_.setCurrentPicture(state_.CurrentIndex);
    controlStates_.UpdateControlStates();
}

void CatalogueFiles::LoadSettings()
{
    PreferenceValues& values = state_.preferences;
    // Without a file nothing is applied, so the preferences, toolbar and background keep whatever
    // they held before.
    const SettingsLoadResult loaded = loadSettingsFile(settingsFilePath(GetAppPath()), SettingsData());
    if (!loaded.fileFound)
        return;
    loaded.values.applyTo(values);
    state_.ViewMode = loaded.values.ViewMode;
    state_.SlideShowInterval = loaded.values.SlideShowInterval;
    Dekora2* w = &main_;
    for (int row = 0; row < kToolbarButtonCount; ++row)
        w->Toolbar1->setButtonVisible(row + 1, values.List1[size_t(row)]);
    // The menu's select command is enabled exactly when the alternate background is on; a picture
    // that fails to load leaves the current background in place.
    values.cmdMenuSelectEnabled = values.chkMenuAltBackground == 1;
    if (values.chkMenuAltBackground == 1) {
        const QImage picture = loadMenuBackground(GetAppPath());
        if (!picture.isNull())
            w->setAlternateBackground(picture);
    }
    // The colour is applied only when the load report says the file supplied it.
    if (loaded.report.colorMnuApplied)
        backgrounds_.ApplyMenuColor(loaded.values.ColorMNU);
}

void CatalogueFiles::SaveSettingsAndList()
{
    // The values are gathered from the live preferences and state at the moment of saving, not
    // from what LoadSettings read.
    const SettingsData data = SettingsData::fromPreferences(state_.preferences, state_.ViewMode, state_.ColorMNU, state_.SlideShowInterval);
    const SaveSettingsAndListResult result =
        saveSettingsAndListFiles(state_, GetAppPath(), data, state_.OpenedFromCommandLine, displayList());
    tell(result.messages());
}

void CatalogueFiles::LoadPictureList()
{
    // This is reset first, so a missing standard list leaves a count of 0 and selectStoredPicture
    // then does nothing.
    lastNumPictures_ = 0;
    const QString path = standardListPath(GetAppPath());
    if (!FileExists(path))
        return;
    lastNumPictures_ = readIntoDisplayList(path);
}

void CatalogueFiles::LoadUserList(const QString& fileName)
{
    // A user's list replaces the display list rather than adding to it.
    lists_.ClearDisplayList();
    lastNumPictures_ = readIntoDisplayList(fileName);
}

void CatalogueFiles::mnuFileLoad_Click()
{
    lists_.ClearDisplayList();
    LoadPictureList();
    selectStoredPicture(lastNumPictures_);
}

void CatalogueFiles::mnuFileLoadAs_Click()
{
    platform::FileDialogRequest request;
    request.title = kLoadListDialogTitle;
    request.filters = {kListDialogNameFilter};
    request.defaultSuffix = kListDialogDefaultExt;
    const platform::FileDialogAnswer answer = platform::showFileDialog(&main_, request);
    // A cancelled or refused choice, or a file that no longer exists, returns before LoadUserList,
    // so the current list is not cleared for nothing.
    if (!userListLoadAccepted(answer.accepted, answer.fileName, answer.filterIndex) || !FileExists(answer.fileName))
        return;
    LoadUserList(answer.fileName);
    selectStoredPicture(lastNumPictures_);
}

void CatalogueFiles::mnuFileSaveAs_Click()
{
    platform::FileDialogRequest request;
    request.save = true;
    request.title = kSaveListDialogTitle;
    request.filters = {kListDialogNameFilter};
    request.defaultSuffix = kListDialogDefaultExt;
    request.fileName = kSaveListDialogFileName;
    const platform::FileDialogAnswer answer = platform::showFileDialog(&main_, request);
    // The user's file receives only the display list, never the settings; nothing is written when
    // the answer is refused.
    if (!userListSaveAccepted(answer.accepted, answer.filterIndex, main_.LstRight->count()))
        return;
    tell(saveListFile(answer.fileName, displayList()).messages());
}

void CatalogueFiles::mnuFileSave_Click()
{
    SaveSettingsAndList();
}

} // namespace vv
