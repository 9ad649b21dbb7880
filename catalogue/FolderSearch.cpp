#include "FolderSearch.h"

#include "DirectoryDialog.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "ListBox.h"
#include "SearchProgress.h"
#include "AppState.h"
#include "CommandTable.h"
#include "EngineWindow.h"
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

QString BuildFilePattern(AppState& state)
{
    state.FilePattern.clear();
    const PreferenceValues& prefs = state.preferences;
    for (int i = 1; i <= kFileTypeCount; ++i) {
        if (prefs.chkFileType[i] != 1)
            continue;
        const QString ext = PreferenceValues::fileTypeCaption(i).mid(1, 4);
        if (state.FilePattern.isEmpty())
            state.FilePattern = QStringLiteral("*") + ext;
        else
            state.FilePattern += QStringLiteral(";*") + ext;
    }
    if (state.FilePattern.contains(QLatin1String(".JPG")))
        state.FilePattern += QStringLiteral(";*.jpe");
    return state.FilePattern;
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
const char* const kNoTypes = "No file types have been selected. Please select the desired file types and try again.";
const char* const kListFull = "You've filled the listbox. Search being abandoned...";
} // namespace

FolderSearch::FolderSearch(AppState& state, CommandTable& commands, Dekora2& main, checkjpg& engineWindow,
                           StatusBar& statusBar, ControlStates& controlStates)
    : state_(state), main_(main), engineWindow_(engineWindow), statusBar_(statusBar), controlStates_(controlStates)
{
    dialog_.setFactory([this, &commands] {
        auto* dlg = new SelectPictureDirectoryForm(state_, commands, *engineWindow_.Probe, main_.windowIcon());
        dlg->Form_Load();
        return dlg;
    });
    progress_.setFactory([this] { return new frmlocatefiles(state_); });
    commands.add(QStringLiteral("mnuFileDirectory"), [this] { RunPictureSearch(); });
    commands.add(QStringLiteral("Directory"), [this] { RunPictureSearch(); });
}

FolderSearch::~FolderSearch()
{
    *alive_ = false;
}

QString FolderSearch::BuildFilePattern()
{
    return vv::BuildFilePattern(state_);
}

SelectPictureDirectoryForm* FolderSearch::directoryDialog()
{
    return dialog_.get();
}

bool FolderSearch::directoryDialogLoaded() const
{
    return dialog_.isLoaded();
}

frmlocatefiles* FolderSearch::progressWindow()
{
    return progress_.get();
}

void FolderSearch::unloadWindows()
{
    // Deleted at once, as the exit's order says, not later from the event loop.
    for (QWidget* w : {static_cast<QWidget*>(progress_.ifLoaded()), static_cast<QWidget*>(dialog_.ifLoaded())}) {
        if (!w)
            continue;
        if (w == progress_.ifLoaded())
            progress_.unload();
        else
            dialog_.unload();
        delete w;
    }
}

// The yields let every command run, the exit included: after each one the search checks that
// its windows are still there. The exit's unload of the main window marks it unloaded at once and
// deletes it later.
bool FolderSearch::stillThere(const QPointer<Dekora2>& main) const
{
    return main && main->isLoaded() && dialog_.isLoaded();
}

void FolderSearch::message(const char* text)
{
    platform::MessageRequest request;
    request.text = QString::fromLatin1(text);
    platform::messageBox(&main_, request);
}

// What both searches do first: a highlighted folder other than the open one is opened instead of
// searched; then the pattern is built from the enabled types (none: a message) and set on the
// file box. Returns false when the search ends there.
bool FolderSearch::prepareSearch(SelectPictureDirectoryForm* dlg, QString& pattern)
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

void FolderSearch::runWalk(bool recursive)
{
    SelectPictureDirectoryForm* dlg = dialog_.get();
    QPointer<Dekora2> main(&main_);
    if (!stillThere(main))
        return;
    const std::shared_ptr<bool> alive = alive_;
    PictureListModel* list = &state_.selectionList;
    const QString folder = dlg->Dir1->path();

    FolderWalk walk{FilePatternMatcher(state_.FilePattern)};
    walk.setRecursive(recursive);
    walk.setLimit(std::max(0, kMaxListEntries - list->count()));
    if (recursive) {
        walk.setYieldHandler([&](FolderWalk& w) {
            if (!*alive || !stillThere(main))
                return false; // the program is closing
            const QStringList batch = w.takeBatch();
            if (!batch.isEmpty())
                list->append(batch); // shown as found; put in order once at the end
            state_.DirectoriesSearched = std::max(1, w.foldersEntered());
            statusBar_.UpdateStatusBar(searchStatusText(state_.DirectoriesSearched, list->count()), 0);
            platform::yieldToEvents();
            return *alive && state_.SearchFlag && stillThere(main);
        });
    }
    const FolderWalk::Status status = walk.run(folder);
    if (!*alive)
        return;
    if (recursive)
        state_.DirectoriesSearched = walk.foldersEntered();
    if (!stillThere(main))
        return;
    fillSelectionList(*list, walk.takeBatch());
    if (recursive && dlg->File1->path() != folder)
        dlg->File1->setPath(folder);
    if (status == FolderWalk::Status::LimitReached)
        message(kListFull);
}

void FolderSearch::SearchWithSubdirectories()
{
    state_.DirectoriesSearched = 0;
    SelectPictureDirectoryForm* dlg = dialog_.get();
    QString pattern;
    if (!prepareSearch(dlg, pattern))
        return;
    state_.SearchFlag = true; // armed once per search: a Cancel at any yield ends the walk
    runWalk(true);
}

void FolderSearch::SearchSingleDirectory()
{
    state_.SearchFlag = true;
    SelectPictureDirectoryForm* dlg = dialog_.get();
    QString pattern;
    if (!prepareSearch(dlg, pattern))
        return;
    if (dlg->File1->count() == 0)
        return;
    runWalk(false); // no yields: Cancel does not reach it
}

void FolderSearch::RunPictureSearch()
{
    if (running_)
        return; // a second start during the walk's yields is ignored
    QPointer<Dekora2> main(&main_);
    dialog_.get(); // loaded at start-up, or here on first use
    running_ = true;
    const std::shared_ptr<bool> alive = alive_;
    struct Reset {
        FolderSearch* search;
        std::shared_ptr<bool> alive;
        ~Reset()
        {
            if (*alive)
                search->running_ = false;
        }
    } reset{this, alive};

    main->setCursor(Qt::WaitCursor);
    main->StatusBar1->setPanelText(1, QStringLiteral("Search Status:"));
    state_.selectionList.clear();

    SelectPictureDirectoryForm* dlg = dialog_.get();
    dlg->showModal();
    if (!*alive || !stillThere(main))
        return;

    if (!state_.ChosenDirectory.isEmpty()) {
        frmlocatefiles* progress = progress_.get();
        progress->show();
        if (dlg->chkSearchSubs->isChecked())
            SearchWithSubdirectories();
        else
            SearchSingleDirectory();
        if (!*alive)
            return;
        if (frmlocatefiles* shown = progress_.ifLoaded())
            shown->hide();
        if (!stillThere(main))
            return;
        state_.OpenedFromCommandLine = false;
        state_.CurrentFile = main->LstRight->selectedText();
    }
    main->StatusBar1->setPanelText(1, QStringLiteral("Current Image:"));
    statusBar_.UpdateStatusBar(state_.CurrentFile, 1);
    main->unsetCursor();
    controlStates_.UpdateControlStates();
}

} // namespace vv
