#include "CatalogueFiles.h"

#include "Backgrounds.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "ListFile.h"
#include "Paths.h"
#include "PictureLists.h"
#include "SettingsFile.h"
#include "Transitional.h"
#include "Startup.h"
#include "Toolbar.h"
#include "platform/Dialogs.h"
#include "platform/FileDialog.h"
#include "platform/Yield.h"
#include "preferences/PreferenceValues.h"

#include <QLabel>

namespace vv {

namespace {

Dekora2* win()
{
    return Dekora2::instance();
}

void tell(const QStringList& messages)
{
    for (const QString& m : messages)
        platform::messageBox(Dekora2::isLoaded() ? win() : nullptr, {m, QMessageBox::Warning, QMessageBox::Ok});
}

PictureList displayList()
{
    PictureList list;
    list.entries = transitional::state().displayList.entries();
    list.currentIndex = transitional::state().CurrentIndex;
    return list;
}

// The common reader: entries appended to the display list (the count label follows).
int readIntoDisplayList(const QString& path)
{
    const ListLoadResult loaded = loadListFile(path, 0);
    if (!loaded.fileFound || !loaded.read.headerFound)
        return 0;
    Dekora2* w = win();
    const PictureList& list = loaded.read.list;
    const int room = kMaxListEntries - w->LstRight->count();
    const QStringList entries = list.entries.mid(0, std::max(0, room));
    // Appending does not change the selection; the entries go in as one batch.
    transitional::state().displayList.append(entries);
    transitional::state().CurrentIndex = list.currentIndex;
    transitional::state().setCurrentPicture(transitional::state().CurrentIndex);
    // Said once, at the load: the next save would otherwise shorten the file without a word.
    const int leftOut = int(list.entries.size() - entries.size()) + loaded.read.leftOut;
    if (leftOut > 0)
        tell({entriesNotLoadedMessage(path, leftOut)});
    return loaded.read.NumPictures;
}

void selectStoredPicture(int numPictures)
{
    Dekora2* w = win();
    transitional::state().OpenedFromCommandLine = false;
    if (numPictures <= 0 || w->LstRight->count() == 0)
        return;
    if (transitional::state().CurrentIndex < 1)
        transitional::state().CurrentIndex = 1;
    if (transitional::state().CurrentIndex > w->LstRight->count())
        return;
    w->LstRight->setListIndex(transitional::state().CurrentIndex - 1); // the selection shows the picture
    transitional::state().CurrentFile = w->LstRight->selectedText();
    transitional::state().setCurrentPicture(transitional::state().CurrentIndex);
    UpdateControlStates();
}

int lastNumPictures = 0;

} // namespace

void LoadSettings()
{
    PreferenceValues& values = transitional::state().preferences;
    const SettingsLoadResult loaded = loadSettingsFile(settingsFilePath(GetAppPath()), SettingsData());
    if (!loaded.fileFound)
        return;
    loaded.values.applyTo(values);
    transitional::state().ViewMode = loaded.values.ViewMode;
    transitional::state().SlideShowInterval = loaded.values.SlideShowInterval;
    Dekora2* w = win();
    for (int row = 0; row < kToolbarButtonCount; ++row)
        w->Toolbar1->setButtonVisible(row + 1, values.List1[size_t(row)]);
    values.cmdMenuSelectEnabled = values.chkMenuAltBackground == 1;
    if (values.chkMenuAltBackground == 1) {
        const QImage picture = loadMenuBackground(GetAppPath());
        if (!picture.isNull())
            w->setAlternateBackground(picture);
    }
    if (loaded.report.colorMnuApplied)
        ApplyMenuColor(loaded.values.ColorMNU);
}

void SaveSettingsAndList()
{
    const SettingsData data = SettingsData::fromPreferences(transitional::state().preferences, transitional::state().ViewMode, transitional::state().ColorMNU, transitional::state().SlideShowInterval);
    const SaveSettingsAndListResult result =
        saveSettingsAndListFiles(GetAppPath(), data, transitional::state().OpenedFromCommandLine, displayList());
    transitional::state().SavingSettings = false;
    tell(result.messages());
}

void LoadPictureList()
{
    lastNumPictures = 0;
    const QString path = standardListPath(GetAppPath());
    if (!FileExists(path))
        return;
    lastNumPictures = readIntoDisplayList(path);
}

void LoadUserList(const QString& fileName)
{
    ClearDisplayList();
    lastNumPictures = readIntoDisplayList(fileName);
}

void mnuFileLoad_Click()
{
    ClearDisplayList();
    LoadPictureList();
    selectStoredPicture(lastNumPictures);
}

void mnuFileLoadAs_Click()
{
    platform::FileDialogRequest request;
    request.title = kLoadListDialogTitle;
    request.filters = {kListDialogNameFilter};
    request.defaultSuffix = kListDialogDefaultExt;
    const platform::FileDialogAnswer answer = platform::showFileDialog(win(), request);
    if (!userListLoadAccepted(answer.accepted, answer.fileName, answer.filterIndex) || !FileExists(answer.fileName))
        return;
    LoadUserList(answer.fileName);
    selectStoredPicture(lastNumPictures);
}

void mnuFileSaveAs_Click()
{
    platform::FileDialogRequest request;
    request.save = true;
    request.title = kSaveListDialogTitle;
    request.filters = {kListDialogNameFilter};
    request.defaultSuffix = kListDialogDefaultExt;
    request.fileName = kSaveListDialogFileName;
    const platform::FileDialogAnswer answer = platform::showFileDialog(win(), request);
    if (!userListSaveAccepted(answer.accepted, answer.filterIndex, win()->LstRight->count()))
        return;
    tell(saveListFile(answer.fileName, displayList()).messages());
}

void mnuFileSave_Click()
{
    SaveSettingsAndList();
}

void installCatalogueFiles()
{
    CommandTable& m = transitional::commands();
    m.add(QStringLiteral("mnuFileSave"), [] { mnuFileSave_Click(); });
    m.add(QStringLiteral("mnuFileLoad"), [] { mnuFileLoad_Click(); });
    m.add(QStringLiteral("mnuFileSaveAs"), [] { mnuFileSaveAs_Click(); });
    m.add(QStringLiteral("mnuFileLoadAs"), [] { mnuFileLoadAs_Click(); });
    transitional::commands().add(QStringLiteral("Load"), [] { mnuFileLoad_Click(); });
    transitional::commands().add(QStringLiteral("Save"), [] { SaveSettingsAndList(); });
}

} // namespace vv
