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
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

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

namespace {

constexpr std::size_t kMaxExt = 8;

// An extension of up to 8 ASCII letters or digits, lower-cased, packed into one integer;
// 0 when it cannot be an extension of the pattern.
std::uint64_t extKey(std::string_view ext)
{
    if (ext.empty() || ext.size() > kMaxExt)
        return 0;
    std::uint64_t key = 0;
    for (unsigned char c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c >= 0x80 || c == 0)
            return 0;
        key = (key << 8) | c;
    }
    return key;
}

bool hasLineBreak(std::string_view name)
{
    return name.find_first_of("\r\n") != std::string_view::npos;
}

bool isValidUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

// File systems that hold no pictures of the user's and that a walk must not wander into.
bool isPseudoFileSystem(long type)
{
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
    case 0x19800202: // mqueue
    case BINFMTFS_MAGIC:
    case EFIVARFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case NSFS_MAGIC:
    case HUGETLBFS_MAGIC:
    case 0x67596969: // rpc_pipefs
        return true;
    default:
        return false;
    }
}

std::string encodePath(const QString& folder)
{
    QByteArray bytes = QFile::encodeName(folder);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return bytes.toStdString();
}

std::string joinPath(const std::string& dir, std::string_view name)
{
    std::string out;
    out.reserve(dir.size() + 1 + name.size());
    out = dir;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// One folder's listable entries, split into files (regular, links followed) and folders.
bool readFolder(const QString& folder, QStringList* folders, QStringList* files, const FilePatternMatcher* matcher)
{
    const std::string path = encodePath(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (!isListableName(name))
            continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, e->d_name, &st, 0) != 0)
                continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (type == DT_DIR && folders)
            folders->append(QString::fromUtf8(name.data(), qsizetype(name.size())));
        else if (type == DT_REG && files && matcher && matcher->matches(name))
            files->append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    ::closedir(dir);
    if (folders)
        sortSelectionList(*folders);
    if (files)
        sortSelectionList(*files);
    return true;
}

} // namespace

FilePatternMatcher::FilePatternMatcher(const QString& pattern)
{
    for (const QString& item : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.startsWith(QLatin1String("*.")) || t.size() < 3)
            continue;
        const QByteArray ext = t.mid(2).toUtf8().toLower();
        if (ext.contains('*') || ext.contains('?') || ext.contains('.'))
            continue;
        add(ext.toStdString());
        // Three-letter extensions also matched their four-letter forms through the short names.
        if (ext == "jpg") {
            add("jpe");
            add("jpeg");
        } else if (ext == "tif") {
            add("tiff");
        }
    }
}

void FilePatternMatcher::add(std::string_view ext)
{
    const std::uint64_t key = extKey(ext);
    if (key == 0 || count_ >= int(keys_.size()))
        return;
    for (int i = 0; i < count_; ++i)
        if (keys_[i] == key)
            return;
    keys_[count_++] = key;
}

bool FilePatternMatcher::matches(std::string_view name) const
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::uint64_t key = extKey(name.substr(dot + 1));
    if (key == 0)
        return false;
    for (int i = 0; i < count_; ++i)
        if (keys_[i] == key)
            return true;
    return false;
}

bool FilePatternMatcher::matches(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    return matches(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

bool isListableName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && !hasLineBreak(name) && isValidUtf8(name);
}

void sortSelectionList(QStringList& paths)
{
    std::sort(paths.begin(), paths.end(), selectionListLess);
}

bool listSubfolders(const QString& folder, QStringList& names)
{
    names.clear();
    return readFolder(folder, &names, nullptr, nullptr);
}

bool listMatchingFiles(const QString& folder, const FilePatternMatcher& matcher, QStringList& names)
{
    names.clear();
    return readFolder(folder, nullptr, &names, &matcher);
}

// ---------------------------------------------------------------- walk

FolderWalk::FolderWalk(FilePatternMatcher matcher)
    : matcher_(std::move(matcher))
{
}

QStringList FolderWalk::takeBatch()
{
    QStringList out;
    out.reserve(qsizetype(batch_.size()));
    for (const std::string& p : batch_)
        out.append(QString::fromUtf8(p.data(), qsizetype(p.size())));
    batch_.clear();
    return out;
}

bool FolderWalk::maybeYield(bool force)
{
    if (!yield_ || stop_)
        return !stop_;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastYield_ < slice_)
        return true;
    if (!yield_(*this)) {
        stop_ = true;
        status_ = Status::Cancelled;
        return false;
    }
    lastYield_ = std::chrono::steady_clock::now();
    return true;
}

bool FolderWalk::addFile(const std::string& dirPath, std::string_view name)
{
    if (!isListableName(name))
        return true;
    if (found_ >= limit_) {
        stop_ = true;
        status_ = Status::LimitReached;
        return false;
    }
    batch_.push_back(joinPath(dirPath, name));
    ++found_;
    return true;
}

FolderWalk::Status FolderWalk::run(const QString& folder)
{
    stop_ = false;
    status_ = Status::Finished;
    found_ = 0;
    foldersEntered_ = 0;
    foldersSkipped_ = 0;
    batch_.clear();
    seen_.clear();
    lastYield_ = std::chrono::steady_clock::now();
    sinceClock_ = 0;

    const std::string start = encodePath(folder);
    struct stat st;
    if (start.empty() || ::stat(start.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Status::NotAFolder;

    // Folders reached through links wait until every folder reached directly is done, so a
    // folder that is both is entered (and its files named) by its own path.
    std::vector<Pending> stack, linked;
    stack.push_back({start, ~std::uint64_t(0)});
    bool first = true;
    while (!stop_ && (!stack.empty() || !linked.empty())) {
        std::vector<Pending>& from = stack.empty() ? linked : stack;
        Pending dir = std::move(from.back());
        from.pop_back();
        // The first folder always yields, so the progress shows from the start.
        if (!maybeYield(first))
            break;
        first = false;
        visit(dir, stack, linked);
    }
    return status_;
}

bool FolderWalk::visit(const Pending& dir, std::vector<Pending>& stack, std::vector<Pending>& linked)
{
    const int fd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        ++foldersSkipped_;
        return true;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !seen_.insert({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)}).second) {
        ::close(fd); // entered before (through a link or a second mount): not again
        return true;
    }
    const std::uint64_t dev = std::uint64_t(st.st_dev);
    if (dev != dir.parentDev) {
        struct statfs fs;
        if (::fstatfs(fd, &fs) == 0 && isPseudoFileSystem(long(fs.f_type))) {
            ::close(fd);
            return true;
        }
    }
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        ++foldersSkipped_;
        return true;
    }
    ++foldersEntered_;
    const std::size_t firstChild = stack.size();
    const std::size_t firstLinked = linked.size();
    while (const dirent* e = ::readdir(d)) {
        const char* cname = e->d_name;
        if (cname[0] == '.')
            continue;
        const std::string_view name(cname);
        unsigned char type = e->d_type;
        if (type == DT_REG) {
            if (matcher_.matches(name) && !addFile(dir.path, name))
                break;
        } else if (type == DT_DIR) {
            if (recursive_ && isListableName(name))
                stack.push_back({joinPath(dir.path, name), dev});
        } else if (type == DT_LNK || type == DT_UNKNOWN) {
            // Only an entry that may lead somewhere we take costs a stat.
            const bool mayMatch = matcher_.matches(name);
            if (!mayMatch && !recursive_)
                continue;
            struct stat es;
            bool isLink = type == DT_LNK;
            if (type == DT_UNKNOWN) { // file systems that do not give the type while listing
                if (::fstatat(fd, cname, &es, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                isLink = S_ISLNK(es.st_mode);
            }
            if (isLink && ::fstatat(fd, cname, &es, 0) != 0)
                continue; // a dangling link
            if (S_ISREG(es.st_mode)) {
                if (mayMatch && !addFile(dir.path, name))
                    break;
            } else if (S_ISDIR(es.st_mode) && recursive_ && isListableName(name)) {
                (isLink ? linked : stack).push_back({joinPath(dir.path, name), dev});
            }
        }
        if ((++sinceClock_ & 31u) == 0 && !maybeYield(false))
            break;
    }
    ::closedir(d);
    if (stop_)
        return false;
    // Depth first, in name order: the stack pops the first name first.
    auto byNameDescending = [](const Pending& a, const Pending& b) { return a.path > b.path; };
    std::sort(stack.begin() + std::ptrdiff_t(firstChild), stack.end(), byNameDescending);
    std::sort(linked.begin() + std::ptrdiff_t(firstLinked), linked.end(), byNameDescending);
    return true;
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

// Steps 2 and 3 common to both searches: the highlighted folder, then the pattern. Returns
// false when the search ends there.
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
