/*
 * Puts the toolkit's strings around the core scan. It converts between QString records and the
 * core's UTF-8 texts, encodes paths for the file system, and reads the group separator from the
 * current locale. With a caller's measure, the core's probe calls back into probeEntry on the
 * original QString entry. Without one, the engine is handed to the measuring core and the core
 * measures each file itself.
 */
#include "StatisticsScan.h"

#include "Decode.h"
#include "Paths.h"
#include "preferences/PreferenceValues.h"

#include "measure/MeasureMany.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace vv::stats {

namespace {

std::string utf8(const QString& text)
{
    // toStdString() gives UTF-8, and fromStdString below reads UTF-8 back.
    return text.toStdString();
}

QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

ScanFacts scanFacts(const EntryFacts& facts)
{
    // Only width, height, bits per pixel and size cross between the two shapes; the other
    // ImageInfo fields keep their defaults.
    return {facts.measured.width, facts.measured.height, facts.measured.bitsPerPixel, facts.size};
}

EntryFacts entryFacts(const ScanFacts& facts)
{
    EntryFacts out;
    out.measured.width = facts.width;
    out.measured.height = facts.height;
    out.measured.bitsPerPixel = facts.bitsPerPixel;
    out.size = facts.size;
    return out;
}

std::string localeGroupSeparator()
{
    // Read on every call from the current default QLocale.
    return utf8(QLocale().groupSeparator());
}

} // namespace

int fileTypeOf(const QString& path)
{
    return fileTypeOf(std::string_view(utf8(path)));
}

QString blankForm(qint64 n)
{
    // For example, 42 gives " 42", 0 gives " 0", and -3 gives "-3", with no blank before the sign.
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

QString groupedText(qint64 n)
{
    return text(groupedText(n, localeGroupSeparator()));
}

EntryTexts entryTexts(const EntryRecord& r)
{
    return {r.index, utf8(r.path), utf8(r.drive), utf8(r.folder), utf8(r.fileName), utf8(r.depthText),
            utf8(r.dimensionText), utf8(r.sizeText)};
}

EntryRecord entryRecord(const EntryTexts& t, const QString& path)
{
    // The path comes from the caller rather than from the texts, so the QString is kept exactly as
    // given.
    return {t.index, path, text(t.drive), text(t.folder), text(t.fileName), text(t.depthText), text(t.dimensionText),
            text(t.sizeText)};
}

EntryRecord makeEntryRecord(int index, const QString& path, const ImageInfo& measured, qint64 size)
{
    const ScanFacts facts{measured.width, measured.height, measured.bitsPerPixel, size};
    // The texts are made by the core with the locale's separator, then turned back into a record
    // with the given path.
    return entryRecord(makeEntryTexts(index, utf8(path), facts, localeGroupSeparator()), path);
}

ScanOptions ScanOptions::fromPreferences(const PreferenceValues& values)
{
    ScanOptions o;
    // Only the value 1 turns a count on; any other value leaves it off.
    o.countTypes = values.chkCountFileTypes == 1;
    o.countSizes = values.chkCountFileSize == 1;
    o.countDepths = values.chkCountFileColorDepth == 1;
    return o;
}

MeasureFunction headerMeasure()
{
    return [](const QString& path) { return measureFile(path); };
}

EntryFacts probeEntry(const QString& path, const ScanOptions& options, const MeasureFunction& measure)
{
    EntryFacts facts;
    if (options.countDepths) {
        // The file is measured only when depths are counted; otherwise measured keeps its default.
        facts.measured = measure(path);
        // A header that cannot be read counts as nothing measured: 0 x 0 at depth 0.
        if (!facts.measured.isValid())
            facts.measured = ImageInfo();
    }
    // The size is read only when sizes are counted and the file exists; otherwise it stays 0.
    if (options.countSizes && FileExists(path))
        facts.size = QFileInfo(path).size();
    return facts;
}

EntryFacts probeEntry(const QString& path, const ScanOptions& options, measure::MeasureSession& session)
{
    // The engine is handed over before probing, and the path goes to the core in the file system's
    // encoding.
    handEngineToMeasuringCore();
    return entryFacts(probeEntry(QFile::encodeName(path).toStdString(), options, session));
}

StatisticsScan::StatisticsScan(QStringList entries, ScanOptions options, MeasureFunction measure, int threads,
                               bool reportPieces)
    : entries_(std::move(entries))
    , measure_(std::move(measure))
{
    ScanCore::Setup setup;
    setup.entries.reserve(std::size_t(entries_.size()));
    for (const QString& path : entries_)
        setup.entries.push_back(QFile::encodeName(path).toStdString());
    setup.options = options;
    setup.groupSeparator = localeGroupSeparator();
    setup.threads = threads;
    setup.reportBytes = reportPieces;
    if (measure_) {
        // The caller's measure takes the entry as given.
        setup.probe = [this, options](int index, const std::string&) {
            return scanFacts(probeEntry(entries_[index], options, measure_));
        };
    } else {
        // The types only the engine's players measure are measured in this process.
        handEngineToMeasuringCore();
    }
    core_ = std::make_unique<ScanCore>(std::move(setup));
}

StatisticsScan::~StatisticsScan() = default;

EntryRecord StatisticsScan::next(ReportPieces* pieces)
{
    // The position is read before next() advances it, so i is this entry's index into entries_.
    const int i = core_->position();
    ReportBytes bytes;
    // The core is asked for report bytes only when the caller wants pieces.
    const EntryTexts texts = core_->next(pieces ? &bytes : nullptr);
    if (pieces)
        *pieces = {QByteArray::fromStdString(bytes.text), QByteArray::fromStdString(bytes.html)};
    return entryRecord(texts, entries_[i]);
}

} // namespace vv::stats
