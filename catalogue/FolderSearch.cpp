#include "FolderSearch.h"

#include "DirectoryDialog.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "SearchProgress.h"
#include "Shared.h"
#include "StatusBar.h"
#include "platform/Dialogs.h"
#include "platform/Yield.h"
#include "preferences/PreferenceValues.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPointer>

#include <algorithm>

namespace vv {

// ---------------------------------------------------------------- pattern

QString BuildFilePattern()
{
    FilePattern.clear();
    const PreferenceValues& prefs = preferenceValues();
    for (int i = 1; i <= kFileTypeCount; ++i) {
        if (prefs.chkFileType[i] != 1)
            continue;
        const QString ext = PreferenceValues::fileTypeCaption(i).mid(1, 4);
        if (FilePattern.isEmpty())
            FilePattern = QStringLiteral("*") + ext;
        else
            FilePattern += QStringLiteral(";*") + ext;
    }
    if (FilePattern.contains(QLatin1String(".JPG")))
        FilePattern += QStringLiteral(";*.jpe");
    return FilePattern;
}

QString searchStatusText(int directoriesSearched, int filesFound)
{
    return QStringLiteral(" Directories Searched: ") + QString::number(directoriesSearched)
           + QStringLiteral(" ---  Files Found:") + QString::number(filesFound);
}

// Puts the found entries into the selection list in its order. The list's own sorting is not
// used: it would compare case-sensitively.
void fillSelectionList(QListWidget* list, QStringList entries)
{
    // Whatever the user moved out of the list during the walk stays out: the list's own
    // content is what gets sorted.
    QStringList all;
    all.reserve(list->count() + entries.size());
    for (int i = 0; i < list->count(); ++i)
        all.append(list->item(i)->text());
    all.append(entries);
    sortSelectionList(all);
    list->setUpdatesEnabled(false);
    list->clear();
    list->addItems(all);
    list->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- the command

namespace {

bool g_running = false;
const char* const kNoTypes = "No file types have been selected. Please select the desired file types and try again.";
const char* const kListFull = "You've filled the listbox. Search being abandoned...";

QPointer<Dekora2> mainWindow()
{
    return Dekora2::isLoaded() ? QPointer<Dekora2>(Dekora2::instance()) : QPointer<Dekora2>();
}

// The yields let every command run, the exit included: after each one the search checks that
// its windows are still there (asking for an instance would create a new one).
bool stillThere(const QPointer<Dekora2>& main)
{
    return main && Dekora2::isLoaded() && Dekora2::instance() == main.data() && SelectPictureDirectoryForm::isLoaded();
}

void message(const char* text)
{
    QPointer<Dekora2> main = mainWindow();
    platform::MessageRequest request;
    request.text = QString::fromLatin1(text);
    platform::messageBox(main.data(), request);
}

// What both searches do first: a highlighted folder other than the open one is opened instead of
// searched; then the pattern is built from the enabled types (none: a message) and set on the
// file box. Returns false when the search ends there.
bool prepareSearch(SelectPictureDirectoryForm* dlg, QString& pattern)
{
    const QString highlighted = dlg->Dir1->highlightedPath();
    if (!highlighted.isEmpty() && highlighted != dlg->Dir1->path()) {
        dlg->Dir1->setPath(highlighted);
        return false;
    }
    pattern = BuildFilePattern();
    if (pattern.isEmpty()) {
        message(kNoTypes);
        return false;
    }
    dlg->File1->setPattern(pattern);
    return true;
}

void runWalk(bool recursive)
{
    SelectPictureDirectoryForm* dlg = SelectPictureDirectoryForm::instance();
    QPointer<Dekora2> main = mainWindow();
    if (!stillThere(main))
        return;
    QPointer<QListWidget> list = main->LstLeft;
    const QString folder = dlg->Dir1->path();

    FolderWalk walk{FilePatternMatcher(FilePattern)};
    walk.setRecursive(recursive);
    walk.setLimit(std::max(0, kMaxListEntries - list->count()));
    if (recursive) {
        walk.setYieldHandler([&](FolderWalk& w) {
            if (!stillThere(main) || !list)
                return false; // the program is closing
            const QStringList batch = w.takeBatch();
            if (!batch.isEmpty())
                list->addItems(batch); // shown as found; put in order once at the end
            DirectoriesSearched = std::max(1, w.foldersEntered());
            UpdateStatusBar(searchStatusText(DirectoriesSearched, list->count()), 0);
            platform::yieldToEvents();
            return SearchFlag && stillThere(main) && list;
        });
    }
    const FolderWalk::Status status = walk.run(folder);
    if (recursive)
        DirectoriesSearched = walk.foldersEntered();
    if (!stillThere(main) || !list)
        return;
    fillSelectionList(list, walk.takeBatch());
    if (recursive && dlg->File1->path() != folder)
        dlg->File1->setPath(folder);
    if (status == FolderWalk::Status::LimitReached)
        message(kListFull);
}

} // namespace

void SearchWithSubdirectories()
{
    DirectoriesSearched = 0;
    SelectPictureDirectoryForm* dlg = SelectPictureDirectoryForm::instance();
    QString pattern;
    if (!prepareSearch(dlg, pattern))
        return;
    SearchFlag = true; // armed once per search: a Cancel at any yield ends the walk
    runWalk(true);
}

void SearchSingleDirectory()
{
    SearchFlag = true;
    SelectPictureDirectoryForm* dlg = SelectPictureDirectoryForm::instance();
    QString pattern;
    if (!prepareSearch(dlg, pattern))
        return;
    if (dlg->File1->count() == 0)
        return;
    runWalk(false); // no yields: Cancel does not reach it
}

bool isPictureSearchRunning()
{
    return g_running;
}

void RunPictureSearch()
{
    if (g_running)
        return; // a second start during the walk's yields is ignored
    QPointer<Dekora2> main = mainWindow();
    if (!main)
        return;
    SelectPictureDirectoryForm::instance(); // loaded at start-up, or here on first use
    g_running = true;
    struct Reset {
        ~Reset() { g_running = false; }
    } reset;

    main->setCursor(Qt::WaitCursor);
    main->StatusBar1->setPanelText(1, QStringLiteral("Search Status:"));
    main->LstLeft->clear();

    SelectPictureDirectoryForm* dlg = SelectPictureDirectoryForm::instance();
    dlg->showModal();
    if (!stillThere(main))
        return;

    if (!ChosenDirectory.isEmpty()) {
        frmlocatefiles* progress = frmlocatefiles::instance();
        progress->show();
        if (dlg->chkSearchSubs->isChecked())
            SearchWithSubdirectories();
        else
            SearchSingleDirectory();
        if (frmlocatefiles::isLoaded())
            frmlocatefiles::instance()->hide();
        if (!stillThere(main))
            return;
        OpenedFromCommandLine = false;
        CurrentFile = main->LstRight->selectedText();
    }
    main->StatusBar1->setPanelText(1, QStringLiteral("Current Image:"));
    UpdateStatusBar(CurrentFile, 1);
    main->unsetCursor();
    UpdateControlStates();
}

} // namespace vv
