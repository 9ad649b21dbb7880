#pragma once
// The two report files of a statistics scan, "Report.Txt" and "Report.Html" in the program
// folder. The scan's start replaces each whole (the text report empty, the HTML report with its
// head); then each entry's records are appended straight to both files as the entry is done, so
// a crash leaves every entry done so far on disk, and the end appends the HTML tail.
//
// These appends are the one place the program does not write a file whole. An append that fails
// or is cut short is taken back to the end of the last whole entry; that file then takes nothing
// more in this scan (no gap, no tail after a missing entry), and the failure is kept, once per
// file, for the caller to report. The other file and the counts go on.
//
// The bytes and the writing are the statistics core's (core/ReportText.h, core/ReportOutput.h);
// these are they with the toolkit's strings around them.
#include "AtomicFile.h"
#include "ReportOutput.h"
#include "StatisticsScan.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vv::stats {

inline const QString kTextReportName = QStringLiteral("Report.Txt");
inline const QString kHtmlReportName = QStringLiteral("Report.Html");

// One record line of the text report: the index, then the six texts in double quotes (a quote
// inside a text doubled), joined by commas, ended by CR LF. UTF-8.
QByteArray textRecord(const EntryRecord& record);
// The HTML report's 20 head lines, 8 lines of one entry, 3 tail lines; CR LF line ends. Names are
// escaped (markup characters, and everything outside ASCII as a character reference, so the
// file reads the same in any browser); the link is the percent-encoded file URL of the real path.
QByteArray htmlHead();
QByteArray htmlBlock(const EntryRecord& record);
QByteArray htmlTail();
// Text made safe for HTML, as above.
QByteArray htmlEscaped(const QString& text);
// "file://" and the path with every byte outside letters, digits, "-._~" and "/" percent-encoded.
QByteArray fileUrl(const QString& path);

class ReportWriter {
public:
    // folder: where the reports go, with a trailing "/" (the program folder).
    explicit ReportWriter(const QString& folder);

    QString textPath() const { return textPath_; }
    QString htmlPath() const { return htmlPath_; }

    // Replaces both reports, each in one step: the text report empty, the HTML report with its
    // head only.
    void prepare();
    // Appends one entry's text record and HTML block to the files.
    void add(const EntryRecord& record);
    // The same with the two made already (textRecord(), htmlBlock()).
    void add(const ReportPieces& pieces);
    // Appends the HTML tail and closes both files.
    void finish();

    // The files that could not be written since prepare(), each once, with the reason.
    struct Failure {
        QString path;
        QString reason;
    };
    const QList<Failure>& failures() const;

private:
    QString textPath_;
    QString htmlPath_;
    ReportOutput output_;
    mutable QList<Failure> failures_; // the core's, in the toolkit's strings
};

} // namespace vv::stats
