/*
 * Turns a PictureList into the bytes of a list file and back, and wraps both in file saving and
 * loading that report what was left out. writeList drops paths that canStorePath refuses and those
 * past kMaxListEntries, renumbers the rest and moves the current index to match. saveListFile
 * writes those bytes atomically, but writes nothing when no entry survived. readList takes fields
 * from a FieldReader in a fixed order (header, count, current index, then entries) and returns
 * early wherever one is missing. loadListFile passes it the bytes of an existing file, read up to
 * kMaxListFileBytes.
 */
#include "ListFile.h"

#include "AtomicFile.h"
#include "FieldReader.h"
#include "Paths.h"

#include <algorithm>
#include <climits>

namespace vv {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// The number after the first equals sign of a field (the whole field when it has none).
std::optional<double> valueAfterEquals(const QString& field)
{
    // With no equals sign eq is -1 and the whole field is parsed; for "No. Of Pictures=12" parsing
    // starts at "12".
    const qsizetype eq = field.indexOf(u'=');
    return numberAtStart(QStringView(field).mid(eq < 0 ? 0 : eq + 1));
}

// A 32-bit count; one too large for that is as good as the largest.
int clampedCount(std::optional<double> value)
{
    if (!value)
        return INT_MAX; // only an overflow gives no value, and only a huge count overflows
    // A value that toInt32 gives no int for is clamped by its sign. A negative one becomes
    // INT_MIN, and the entry loop in readList, which runs while taken < NumPictures, then reads
    // nothing.
    if (const auto v = toInt32(value))
        return *v;
    return *value < 0 ? INT_MIN : INT_MAX;
}

} // namespace

bool canStorePath(const QString& path)
{
    if (path.isEmpty() || !path.isValidUtf16())
        return false;
    // A line break would split the entry over two lines of the file.
    if (path.contains(u'\n') || path.contains(u'\r'))
        return false;
    // A quote followed by a comma would end the quoted field early when read back.
    for (qsizetype q = path.indexOf(u'"'); q >= 0; q = path.indexOf(u'"', q + 1)) {
        // Blanks and tabs between the quote and the comma still count. For a" ,b the scan passes
        // the blank and finds the comma, so the path is refused; a"b,c is accepted because b
        // follows the quote.
        qsizetype after = q + 1;
        while (after < path.size() && (path.at(after) == u' ' || path.at(after) == u'\t'))
            ++after;
        if (after < path.size() && path.at(after) == u',')
            return false;
    }
    return true;
}

ListWriteResult writeList(const PictureList& list)
{
    ListWriteResult result;
    // Indexes are appended in increasing order, which the upper_bound below relies on.
    QList<qsizetype> written; // indexes into list.entries
    written.reserve(std::min<qsizetype>(list.entries.size(), kMaxListEntries));
    for (qsizetype k = 0; k < list.entries.size(); ++k) {
        const QString& path = list.entries.at(k);
        // A path that cannot be stored is skipped before the limit check, so it never takes one of
        // the kMaxListEntries places.
        if (!canStorePath(path))
            result.skipped.append(path);
        else if (written.size() == kMaxListEntries)
            ++result.overLimit;
        else
            written.append(k);
    }
    result.count = int(written.size());

    // The current entry keeps its place among the entries written.
    result.currentIndex = list.currentIndex;
    // The index is recomputed only when it lies within the list and something was left out;
    // otherwise it is copied unchanged.
    if (list.currentIndex >= 1 && list.currentIndex <= list.entries.size()
        && written.size() != list.entries.size()) {
        const qsizetype current = list.currentIndex - 1;
        // Example: five entries, the second skipped, current 4. Written is {0,2,3,4} and current
        // is 3; upper_bound lands just past the 3, so the new index is 3. Had the current been the
        // skipped second entry, upper_bound(1) gives 1, which is the entry before it.
        const auto upTo = std::upper_bound(written.cbegin(), written.cend(), current);
        result.currentIndex = int(upTo - written.cbegin()); // written entries up to and with it
        // When every entry up to the current one was left out, none precedes it, so the first
        // written entry becomes current. With nothing written the index stays 0.
        if (result.currentIndex == 0 && result.count > 0)
            result.currentIndex = 1;
    }

    QByteArray& out = result.bytes;
    out.reserve(64 + written.size() * 80);
    out += kListHeader.toUtf8() + kCrLf;
    // The count is the number of entries written, not the size of the list, so a reader stops
    // after exactly these lines.
    out += kListCountKey.toUtf8() + '=' + QByteArray::number(result.count) + kCrLf;
    out += kListCurrentKey.toUtf8() + '=' + QByteArray::number(result.currentIndex) + kCrLf;
    const QByteArray separator = kListEntrySeparator.toUtf8();
    // Entries are numbered from 0 in written order, so the numbers stay consecutive across the
    // gaps that skipped paths leave.
    for (qsizetype i = 0; i < written.size(); ++i) {
        out += '"';
        out += QByteArray::number(i);
        out += separator;
        out += list.entries.at(written.at(i)).toUtf8();
        out += '"';
        out += kCrLf;
    }
    out += kListEndMarker.toUtf8() + kCrLf;
    return result;
}

ListReadResult readList(const QByteArray& bytes, int numPicturesBefore)
{
    ListReadResult result;
    result.NumPictures = numPicturesBefore;
    FieldReader reader(bytes);

    if (reader.atEnd())
        return result;
    // The first field is consumed whether or not it matches, and contains() accepts the header
    // anywhere within it.
    if (!reader.next().text.contains(kListHeader))
        return result;
    result.headerFound = true;

    if (reader.atEnd())
        return result;
    // The second field is always consumed here, so when it is not a count line it is neither
    // parsed nor read as an entry.
    const FieldReader::Field countField = reader.next();
    if (countField.text.contains(kListCountKey))
        result.NumPictures = clampedCount(valueAfterEquals(countField.text));

    if (reader.atEnd())
        return result;
    int storedCurrent = 0;
    const FieldReader::Field currentField = reader.next();
    if (currentField.text.contains(kListCurrentKey)) {
        // A number too large for 32 bits points outside any list, like any other out-of-range one.
        const auto x = toInt32(valueAfterEquals(currentField.text));
        // Zero and negative stored values become 0, which the range check at the end turns into 1
        // for a non-empty list.
        storedCurrent = x && *x > 0 ? *x : 0;
    }

    QStringList& entries = result.list.entries;
    int taken = 0;
    // Skipped lines do not count toward taken, so the loop ends after NumPictures usable entries
    // or when the fields run out.
    while (taken < result.NumPictures && !reader.atEnd()) {
        const FieldReader::Field s = reader.next();
        if (!s.quoted && s.text.contains(kListEndMarker))
            break;
        if (s.text.isEmpty() || (s.quoted && !s.closed)) {
            ++result.skippedLines; // blank, or a quoted line cut short: the rest still loads
            continue;
        }
        const qsizetype bar = s.text.indexOf(u'|');
        // After the bar and the blank that follows it; without a bar, less the first character.
        const QString entry = bar >= 0 ? s.text.mid(bar + 2) : s.text.mid(1);
        // A line such as "0 =|" ends at the bar and leaves nothing to load.
        if (entry.isEmpty()) {
            ++result.skippedLines;
            continue;
        }
        // taken grows before the limit check, so entries that are left out still use up the count.
        ++taken;
        if (entries.size() == kMaxListEntries)
            ++result.leftOut; // counted, so that the load can say how many it left out
        else
            entries.append(entry);
    }

    // Example: a stored current of 7 with five entries read selects 1. With no entries the index
    // keeps its default of 0.
    if (!entries.isEmpty())
        result.list.currentIndex = storedCurrent >= 1 && storedCurrent <= entries.size() ? storedCurrent : 1;
    return result;
}

QString standardListPath(const QString& appPath)
{
    return appPath + kStandardListFileName;
}

QStringList ListSaveResult::messages() const
{
    QStringList texts;
    // The error text is shown only when the file was not saved; a saved file that left entries out
    // yields only the skipped-entries text.
    if (!saved && !error.isEmpty())
        texts.append(saveFailedMessage(path, error));
    if (!skipped.isEmpty() || overLimit > 0)
        texts.append(skippedEntriesMessage(path, skipped, overLimit));
    return texts;
}

ListSaveResult saveListFile(const QString& path, const PictureList& list)
{
    ListSaveResult result;
    result.path = path;
    const ListWriteResult w = writeList(list);
    result.skipped = w.skipped;
    result.overLimit = w.overLimit;
    result.count = w.count;
    result.currentIndex = w.currentIndex;
    // An empty list gives no error and no message. A list whose every entry was left out reports
    // an error, and messages() still lists the skipped paths.
    if (w.count == 0) {
        // Writing an empty list would only lose whatever file is there.
        if (!list.entries.isEmpty())
            result.error = QStringLiteral("None of its entries can be stored in a list file.");
        return result;
    }
    result.saved = saveFileAtomically(path, w.bytes, &result.error);
    return result;
}

ListLoadResult loadListFile(const QString& path, int numPicturesBefore)
{
    ListLoadResult result;
    // Set before the checks, so that a missing or unreadable file still reports the previous
    // count.
    result.read.NumPictures = numPicturesBefore;
    if (!FileExists(path))
        return result;
    const auto bytes = readFileBytes(path, kMaxListFileBytes, &result.error);
    if (!bytes)
        return result;
    result.fileFound = true;
    result.read = readList(*bytes, numPicturesBefore);
    return result;
}

bool userListLoadAccepted(bool accepted, const QString& fileName, int filterIndex)
{
    // FileExists also turns down folders and names that start with a dot.
    return accepted && filterIndex == 1 && FileExists(fileName);
}

bool userListSaveAccepted(bool accepted, int filterIndex, int displayCount)
{
    return accepted && filterIndex == 1 && displayCount > 0;
}

QString skippedEntriesMessage(const QString& path, const QStringList& skipped, int overLimit)
{
    QString text;
    if (!skipped.isEmpty()) {
        text = QStringLiteral("These entries were left out of %1, since a list file cannot hold "
                              "their names (a line break, or a double quote before a comma):")
                   .arg(path);
        constexpr int kShown = 20;
        // At most kShown names are listed, and line breaks inside a name become blanks so that
        // each name stays on one line. Example: 25 skipped paths give 20 names and "... and 5
        // more.".
        for (qsizetype i = 0; i < skipped.size() && i < kShown; ++i) {
            QString name = skipped.at(i);
            name.replace(u'\r', u' ').replace(u'\n', u' ');
            text += u'\n' + name;
        }
        if (skipped.size() > kShown)
            text += QStringLiteral("\n... and %1 more.").arg(skipped.size() - kShown);
    }
    if (overLimit > 0) {
        // A blank line separates the over-limit sentence from the name list when both appear.
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("%1 entries past the first %2 were left out of %3.")
                    .arg(overLimit)
                    .arg(kMaxListEntries)
                    .arg(path);
    }
    return text;
}

QString entriesNotLoadedMessage(const QString& path, int leftOut)
{
    return QStringLiteral("%1 holds more entries than the display list can take (%2 at most): the last %3 were "
                          "not loaded. Saving the list keeps only the entries loaded.")
        .arg(path)
        .arg(kMaxListEntries)
        .arg(leftOut);
}

} // namespace vv
