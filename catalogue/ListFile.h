#pragma once
// Picture list files: the standard list "Vistrel-Viewer.Lst" in the program folder and user lists
// (*.LST) anywhere. One format for both:
//   [File List]
//   No. Of Pictures=<n>
//   Current Index=<current, 1-based; 0 = none>
//   "<i> =| <path>"            one line per entry, i = 0 .. n - 1
//   *** End of List ***
// UTF-8, CR LF after every line.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vv {

inline const QString kStandardListFileName = QStringLiteral("Vistrel-Viewer.Lst");
inline const QString kListHeader = QStringLiteral("[File List]");
inline const QString kListCountKey = QStringLiteral("No. Of Pictures");
inline const QString kListCurrentKey = QStringLiteral("Current Index");
inline const QString kListEntrySeparator = QStringLiteral(" =| ");
inline const QString kListEndMarker = QStringLiteral("*** End of List ***");
// A display list never holds more entries than its 16-bit positions reach.
inline constexpr int kMaxListEntries = 32767;
// Largest list file we read: 32767 entries of about 2000 characters each.
inline constexpr qint64 kMaxListFileBytes = qint64(64) << 20;

// The File menu's list commands.
inline const QString kMenuFileLoadCaption = QStringLiteral("&Load Standard Image List");
inline const QString kMenuFileLoadAsCaption = QStringLiteral("L&oad User Image List "); // ends in a blank
inline const QString kMenuFileSaveCaption = QStringLiteral("&Save Standard Image List");
inline const QString kMenuFileSaveAsCaption = QStringLiteral("Save &User Image List As");

// The file dialogs of Load User Image List and Save User Image List As.
inline const QString kListDialogDefaultExt = QStringLiteral("LST");
inline const QString kLoadListDialogTitle = QStringLiteral("Load Vistrel Image List");
inline const QString kSaveListDialogTitle = QStringLiteral("Save Vistrel Image List As");
// The filter in the common-dialog form ("description|pattern|"), and as a name filter.
inline const QString kListDialogFilter = QStringLiteral("Vistrel Viewer File List (*.LST)|*.LST|");
inline const QString kListDialogNameFilter = QStringLiteral("Vistrel Viewer File List (*.LST)");
// The proposed name of Save As: "Vistrel-Viewer.LST" less its last four characters.
inline const QString kSaveListDialogFileName = QStringLiteral("Vistrel-Viewer");
// Long names, no read-only box; Save As also prompts before overwriting.
inline constexpr int kLoadListDialogFlags = 0x200004;
inline constexpr int kSaveListDialogFlags = 0x200006;

struct PictureList {
    QStringList entries;
    int currentIndex = 0; // 1-based position of the current entry; 0 = none

    bool operator==(const PictureList&) const = default;
};

// False for a path that has no form in a list file that reads back: a line break, a double quote
// followed (after blanks) by a comma, an empty path, broken UTF-16.
bool canStorePath(const QString& path);

struct ListWriteResult {
    QByteArray bytes;
    int count = 0;           // entries written
    int currentIndex = 0;    // as written, moved to follow the left-out entries
    QStringList skipped;     // paths left out (canStorePath false)
    int overLimit = 0;       // entries past kMaxListEntries, left out
};

// The file's exact bytes. Paths that cannot be stored are left out, and the count, the entry
// numbers and the current index follow: the current entry keeps its place among the written
// ones (when it was itself left out, the one before it becomes current, or the first).
ListWriteResult writeList(const PictureList& list);

struct ListReadResult {
    bool headerFound = false;
    // The entries read, in file order; currentIndex is the entry to select (1-based): the stored
    // one when it lies within the list, else 1; 0 only for an empty list.
    PictureList list;
    // The count of the last count line read (numPicturesBefore when this file had none).
    int NumPictures = 0;
    int skippedLines = 0;    // blank or unreadable entry lines
    int leftOut = 0;         // entries past the first kMaxListEntries: not read into the list
};

// Reads list text (CR LF or LF; UTF-8 or Latin-1 line by line). Nothing is read unless the first
// field holds "[File List]". At most NumPictures entries are read: the count comes from the count
// line, or stays numPicturesBefore (the count of the previous load) when the file has none. An
// unquoted field holding the end marker ends the list; a quoted one is an entry like any other.
// A blank or unreadable entry line is skipped and the reading goes on. At most kMaxListEntries
// are kept; the entries past them are counted in leftOut.
ListReadResult readList(const QByteArray& bytes, int numPicturesBefore = 0);

// The standard list's path in a program folder (which ends in "/").
QString standardListPath(const QString& appPath);

struct ListSaveResult {
    QString path;
    bool saved = false;
    QString error;           // why the file could not be written
    QStringList skipped;     // entries left out of the file
    int overLimit = 0;
    int count = 0;
    int currentIndex = 0;
    // The messages to show: the file not written, entries left out.
    QStringList messages() const;
};

// Writes a list file atomically. Nothing is written when no entry can be stored; a failed write
// leaves the file as it was.
ListSaveResult saveListFile(const QString& path, const PictureList& list);

struct ListLoadResult {
    bool fileFound = false;  // false: nothing was read (no such file, or it cannot be opened)
    QString error;
    ListReadResult read;
};

// Reads a list file: a missing file (FileExists false) or one that cannot be opened loads
// nothing, silently. The caller has emptied the display list first and afterwards fills it from
// read.list, sets the count label to its number of entries, selects entry currentIndex (when not
// 0), and clears OpenedFromCommandLine in every case.
ListLoadResult loadListFile(const QString& path, int numPicturesBefore = 0);

// The checks after the dialogs: Load User Image List goes on only for an accepted dialog, filter
// 1 and an existing file; Save User Image List As only for an accepted dialog, filter 1 and a
// display list that is not empty.
bool userListLoadAccepted(bool accepted, const QString& fileName, int filterIndex);
bool userListSaveAccepted(bool accepted, int filterIndex, int displayCount);

// The message listing entries that were left out of a list file.
QString skippedEntriesMessage(const QString& path, const QStringList& skipped, int overLimit);

// The message of a load that left entries out: a display list holds no more than kMaxListEntries.
QString entriesNotLoadedMessage(const QString& path, int leftOut);

} // namespace vv
