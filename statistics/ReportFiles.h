#pragma once
// The two report files of a statistics scan, "Report.Txt" and "Report.Html" in the program
// folder. Both are kept in memory while the scan runs and written whole through QSaveFile: when
// the scan starts (the text report empty, the HTML report with its head), whenever a caller
// wants them on disk mid-scan, and when it ends (the HTML report with its tail). A failed write
// leaves that file as it was; the failures are kept, one per file, for the caller to report.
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

    // Starts both reports afresh and writes them: the text report empty, the HTML report with its
    // head only.
    void prepare();
    // Adds one entry's text record and HTML block (in memory).
    void add(const EntryRecord& record);
    // Writes both files as they stand (the HTML report without its tail until finish()).
    void flush();
    // Adds the HTML tail and writes both files.
    void finish();

    const QByteArray& textBytes() const { return text_; }
    const QByteArray& htmlBytes() const { return html_; }
    // The files that could not be written since prepare(), each once, with the reason.
    struct Failure {
        QString path;
        QString reason;
    };
    const QList<Failure>& failures() const { return failures_; }

private:
    void write(const QString& path, const QByteArray& bytes);

    QString textPath_;
    QString htmlPath_;
    QByteArray text_;
    QByteArray html_;
    bool finished_ = false;
    QList<Failure> failures_;
};

} // namespace vv::stats
