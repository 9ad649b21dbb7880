#pragma once
// Batch conversion without windows: the target of each display-list entry, and the conversion
// itself. Pictures are decoded and encoded on worker threads, a few entries ahead, each into a
// temporary file beside its target; the caller commits them one by one in list order, so an
// entry is either converted whole or leaves nothing, and stopping between two commits leaves
// exactly the entries before it converted.
#include "DecodeBudget.h"
#include "PictureFiles.h"
#include "platform/FileSet.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class QThreadPool;

namespace vv {

struct ConvertSettings {
    PictureFormat format = PictureFormat::Bmp;
    bool convertFolder = false;  // into a "convert" subfolder of each source's folder
    QString outputFolder;        // when set, every target goes here instead (the bench)
    JpegDecodeOptions decode;    // the batch engine instance's own settings
    JpegSaveOptions save;
    int threads = 0;             // 0: one per core
    // The decoding budget the workers share with the program's other decoding workers; the
    // program's own when none is given. A worker holds its share until its file is written.
    DecodeBudget* budget = nullptr;
};

enum class ConvertOutcome {
    Waiting,     // not committed yet
    Converted,
    Missing,     // the source is not there (or not a regular, visible file)
    Unreadable,  // no codec could decode it
    InTheList,   // the target is itself a file of the list: never written over
    SameTarget,  // an earlier entry of this run wrote that target already
    ListedTwice, // an earlier entry is the same file: that one is converted, this one skipped
    Failed,      // the folder or the file could not be written
    Stopped,     // the run was stopped before this entry
};

struct ConvertEntry {
    QString source;
    QString target;
    ConvertOutcome outcome = ConvertOutcome::Waiting;
    QString reason;
    int sameAs = -1; // ListedTwice: the earlier entry that is the same file
};

// The target of one source: its folder (or that folder's "convert/" subfolder), its file name
// with the last extension replaced by ".bmp" or ".jpg" (a name without one gets it added).
QString convertTargetPath(const QString& source, PictureFormat format, bool convertFolder,
                          const QString& outputFolder = QString());

class BatchConverter {
public:
    BatchConverter(const QStringList& sources, const ConvertSettings& settings);
    // Stops the workers and waits for them; files not committed are removed.
    ~BatchConverter();
    BatchConverter(const BatchConverter&) = delete;
    BatchConverter& operator=(const BatchConverter&) = delete;

    int count() const { return int(entries_.size()); }
    const ConvertEntry& entry(int i) const { return entries_[size_t(i)]; }

    // Commits entry i (in list order: i is the entry after the last one committed). While its
    // worker runs, keepWaiting is called every few milliseconds; when it returns false the run
    // stops. True when the entry was converted.
    bool commit(int i, const std::function<bool()>& keepWaiting = {});
    // No further entry starts; the ones under way finish and are thrown away.
    void stop();
    // Every entry in turn (the bench and the tests).
    void run();

    int convertedCount() const;
    // One text naming every entry that was not converted, and why, and every entry skipped as
    // the same file as an earlier one that was converted; empty when there is none.
    QString report() const;

private:
    struct Job;
    void startJobs(int upTo);
    static void prepare(Job& job, const ConvertEntry& entry, const ConvertSettings& settings);

    ConvertSettings settings_;
    std::vector<ConvertEntry> entries_;
    std::vector<std::shared_ptr<Job>> jobs_;
    // The targets this run has written; read afresh, since the run writes into those folders.
    platform::FileSet written_{false};
    int started_ = 0;         // entries handed to the workers
    int window_ = 2;          // entries prepared ahead of the next commit
    bool stopped_ = false;
    std::unique_ptr<QThreadPool> pool_;
};

} // namespace vv
