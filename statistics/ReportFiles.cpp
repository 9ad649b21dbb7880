/*
 * Puts the toolkit's strings around the core's report text and report output. Each free function
 * turns its QString or record into UTF-8 text, calls the core function of the same name, and
 * returns the bytes. ReportWriter keeps both report paths as QStrings and forwards prepare, add
 * and finish, in that order, to a single ReportOutput.
 */
#include "ReportFiles.h"

#include "ReportText.h"

#include <QFile>

namespace vv::stats {

QByteArray textRecord(const EntryRecord& record)
{
    return QByteArray::fromStdString(textRecord(entryTexts(record)));
}

QByteArray htmlEscaped(const QString& text)
{
    // toStdString() gives UTF-8, so the escaping works on those bytes.
    return QByteArray::fromStdString(htmlEscaped(std::string_view(text.toStdString())));
}

QByteArray fileUrl(const QString& path)
{
    return QByteArray::fromStdString(fileUrl(std::string_view(path.toStdString())));
}

QByteArray htmlHead()
{
    return QByteArray::fromStdString(htmlHeadText());
}

QByteArray htmlBlock(const EntryRecord& record)
{
    return QByteArray::fromStdString(htmlBlock(entryTexts(record)));
}

QByteArray htmlTail()
{
    return QByteArray::fromStdString(htmlTailText());
}

ReportWriter::ReportWriter(const QString& folder)
    : textPath_(folder + kTextReportName)
    , htmlPath_(folder + kHtmlReportName)
    , output_(QFile::encodeName(folder).toStdString())
{
}

void ReportWriter::prepare()
{
    output_.prepare();
}

void ReportWriter::add(const EntryRecord& record)
{
    ReportBytes bytes = reportBytes(entryTexts(record));
    output_.add(std::move(bytes.text), std::move(bytes.html));
}

void ReportWriter::add(const ReportPieces& pieces)
{
    // The explicit sizes copy every byte of each piece, embedded zero bytes included.
    output_.add(std::string(pieces.text.constData(), std::size_t(pieces.text.size())),
                std::string(pieces.html.constData(), std::size_t(pieces.html.size())));
}

void ReportWriter::finish()
{
    output_.finish();
}

const QList<ReportWriter::Failure>& ReportWriter::failures() const
{
    // Rebuilt from the core's list on each call. A failure on the core's text path maps to the
    // text report's QString path; any other path maps to the HTML report.
    failures_.clear();
    for (const ReportOutput::Failure& f : output_.failures())
        failures_.append({f.path == output_.textPath() ? textPath_ : htmlPath_, QString::fromLocal8Bit(f.reason)});
    return failures_;
}

} // namespace vv::stats
