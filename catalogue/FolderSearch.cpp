#include "FolderSearch.h"

#include "DirectoryDialog.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "SearchProgress.h"
#include "Transitional.h"
#include "StatusBar.h"
#include "platform/Dialogs.h"
#include "platform/Yield.h"
#include "preferences/PreferenceValues.h"

#include <QCheckBox>
#include <QFile>
#include <QPointer>

#include <algorithm>

namespace vv {

// ---------------------------------------------------------------- pattern

QString BuildFilePattern()
{
    transitional::state().FilePattern.clear();
    const PreferenceValues& prefs = transitional::state().preferences;
    for (int i = 1; i <= kFileTypeCount; ++i) {
        if (prefs.chkFileType[i] != 1)
            continue;
        const QString ext = PreferenceValues::fileTypeCaption(i).mid(1, 4);
        if (transitional::state().FilePattern.isEmpty())
            transitional::state().FilePattern = QStringLiteral("*") + ext;
        else
            transitional::state().FilePattern += QStringLiteral(";*") + ext;
    }
    if (transitional::state().FilePattern.contains(QLatin1String(".JPG")))
        transitional::state().FilePattern += QStringLiteral(";*.jpe");
    return transitional::state().FilePattern;
}

QString searchStatusText(int directoriesSearched, int filesFound)
{
    return QStringLiteral(" Directories Searched: ") + QString::number(directoriesSearched)
           + QStringLiteral(" ---  Files Found:") + QString::number(filesFound);
}

// Puts the found entries into the selection list in its order. The list's own sorting is not
// used: it would compare case-sensitively.
void fillSelectionList(PictureListModel& list, QStringList entries)
{
    // Whatever the user moved out of the list during the walk stays out: the list's own
    // content is what gets sorted.
    QStringList all;
    all.reserve(list.count() + entries.size());
    all.append(list.entries());
    all.append(entries);
    sortSelectionList(all);
    list.setEntries(all);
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
    PictureListModel* list = &transitional::state().selectionList;
    const QString folder = dlg->Dir1->path();

    FolderWalk walk{FilePatternMatcher(transitional::state().FilePattern)};
    walk.setRecursive(recursive);
    walk.setLimit(std::max(0, kMaxListEntries - list->count()));
    if (recursive) {
        walk.setYieldHandler([&](FolderWalk& w) {
            if (!stillThere(main))
                return false; // the program is closing
            const QStringList batch = w.takeBatch();
            if (!batch.isEmpty())
                list->append(batch); // shown as found; put in order once at the end
            transitional::state().DirectoriesSearched = std::max(1, w.foldersEntered());
            UpdateStatusBar(searchStatusText(transitional::state().DirectoriesSearched, list->count()), 0);
            platform::yieldToEvents();
            return transitional::state().SearchFlag && stillThere(main);
        });
    }
    const FolderWalk::Status status = walk.run(folder);
    if (recursive)
        transitional::state().DirectoriesSearched = walk.foldersEntered();
    if (!stillThere(main))
        return;
    fillSelectionList(*list, walk.takeBatch());
    if (recursive && dlg->File1->path() != folder)
        dlg->File1->setPath(folder);
    if (status == FolderWalk::Status::LimitReached)
        message(kListFull);
}

} // namespace

void SearchWithSubdirectories()
{
    transitional::state().DirectoriesSearched = 0;
    SelectPictureDirectoryForm* dlg = SelectPictureDirectoryForm::instance();
    QString pattern;
    if (!prepareSearch(dlg, pattern))
        return;
    transitional::state().SearchFlag = true; // armed once per search: a Cancel at any yield ends the walk
    runWalk(true);
}

void SearchSingleDirectory()
{
    transitional::state().SearchFlag = true;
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
    transitional::state().selectionList.clear();

    SelectPictureDirectoryForm* dlg = SelectPictureDirectoryForm::instance();
    dlg->showModal();
    if (!stillThere(main))
        return;

    if (!transitional::state().ChosenDirectory.isEmpty()) {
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
        transitional::state().OpenedFromCommandLine = false;
        transitional::state().CurrentFile = main->LstRight->selectedText();
    }
    main->StatusBar1->setPanelText(1, QStringLiteral("Current Image:"));
    UpdateStatusBar(transitional::state().CurrentFile, 1);
    main->unsetCursor();
    UpdateControlStates();
}

} // namespace vv
