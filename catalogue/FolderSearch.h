#pragma once
// The folder search: the file pattern from the enabled file types, the folder walk (a plain class
// with no widgets, so tests and the bench reach it directly), and RunPictureSearch, the command
// that drives the walk with the directory dialog, the progress window and the selection list.
#include "PictureLists.h"

#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vv {

class PictureListModel;

// "*.ART;*.BMP;...": one wildcard per enabled file type in table order, then ";*.jpe" when JPG
// is among them. Also left in FilePattern.
QString BuildFilePattern();

// Matches file names against a pattern of "*.EXT" wildcards separated by ";", without regard to
// case. ".jpe" and ".jpeg" count as JPG and ".tiff" as TIF, as 8.3 short names once matched
// them. Items of any other form are ignored.
class FilePatternMatcher {
public:
    FilePatternMatcher() = default;
    explicit FilePatternMatcher(const QString& pattern);
    bool isEmpty() const { return count_ == 0; }
    // name: the file's own name as bytes (UTF-8).
    bool matches(std::string_view name) const;
    bool matches(const QString& name) const;

private:
    // Extensions of up to 4 letters, lower-cased and packed into one integer each.
    std::array<std::uint64_t, 40> keys_{};
    int count_ = 0;
    void add(std::string_view ext);
};

// A name the lists can hold: valid UTF-8, no line break (a list file could not store it), not
// hidden (no leading ".").
bool isListableName(std::string_view name);

// Sorts paths in selection-list order (selectionListLess of ListBox.h).
void sortSelectionList(QStringList& paths);

// Subfolders (links followed, hidden ones left out) and matching files of one folder, sorted in
// selection-list order by name: what the directory dialog's folder and file boxes list. Both
// return false when the folder cannot be read.
bool listSubfolders(const QString& folder, QStringList& names);
bool listMatchingFiles(const QString& folder, const FilePatternMatcher& matcher, QStringList& names);

// The walk. Hidden entries and anything that is not a regular file or a folder are skipped;
// links are followed, each folder (device and inode) is entered once, so link loops end; proc,
// sys and the other pseudo file systems are not entered; a folder that cannot be read is skipped
// alone. With a yield handler, the walk calls it about every sliceMs of work (and once at the
// start); the handler returns false to stop the walk.
class FolderWalk {
public:
    enum class Status { Finished, Cancelled, LimitReached, NotAFolder };
    using YieldHandler = std::function<bool(FolderWalk&)>;

    explicit FolderWalk(FilePatternMatcher matcher);

    void setRecursive(bool on) { recursive_ = on; }
    void setLimit(int n) { limit_ = n; }
    void setSliceMs(int ms) { slice_ = std::chrono::milliseconds(ms); }
    void setYieldHandler(YieldHandler h) { yield_ = std::move(h); }

    // Walks folder (and, when recursive, everything below it). Entries are full paths: the
    // folder, one "/" and the name ("/" + name for the root).
    Status run(const QString& folder);

    // Entries found since the last take, in the order found.
    QStringList takeBatch();
    int found() const { return found_; }
    int foldersEntered() const { return foldersEntered_; }
    int foldersSkipped() const { return foldersSkipped_; }

private:
    struct Pending {
        std::string path;
        std::uint64_t parentDev;
    };
    bool visit(const Pending& dir, std::vector<Pending>& stack, std::vector<Pending>& linked);
    bool addFile(const std::string& dirPath, std::string_view name);
    bool maybeYield(bool force);

    FilePatternMatcher matcher_;
    bool recursive_ = true;
    int limit_ = kMaxListEntries;
    std::chrono::steady_clock::duration slice_ = std::chrono::milliseconds(16);
    YieldHandler yield_;
    std::chrono::steady_clock::time_point lastYield_;
    unsigned sinceClock_ = 0;
    bool stop_ = false;
    Status status_ = Status::Finished;
    int found_ = 0;
    int foldersEntered_ = 0;
    int foldersSkipped_ = 0;
    std::vector<std::string> batch_;
    struct DevIno {
        std::uint64_t dev, ino;
        bool operator==(const DevIno&) const = default;
    };
    struct DevInoHash {
        std::size_t operator()(const DevIno& d) const { return std::hash<std::uint64_t>()(d.ino * 1000003u ^ d.dev); }
    };
    std::unordered_set<DevIno, DevInoHash> seen_;
};

// Puts entries found by a walk into the selection list, sorted together with what the list holds.
void fillSelectionList(PictureListModel& list, QStringList entries);

// The progress text of the search with subfolders.
QString searchStatusText(int directoriesSearched, int filesFound);

// The whole command (File > Select Image(s) Directory, the toolbar's "Directory"): the dialog,
// the search, the status bar and the control states. A start while a search runs is ignored.
void RunPictureSearch();
bool isPictureSearchRunning();
// The two searches of the dialog's open folder; RunPictureSearch calls them.
void SearchWithSubdirectories();
void SearchSingleDirectory();

} // namespace vv
