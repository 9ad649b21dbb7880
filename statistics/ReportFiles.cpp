#include "ReportFiles.h"

#include "AtomicFile.h"
#include "FieldReader.h"
#include "Paths.h"

#include <QUrl>

#include <algorithm>

namespace vv::stats {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

QByteArray lines(std::initializer_list<const char*> list)
{
    QByteArray out;
    for (const char* line : list)
        out += QByteArray(line) + kCrLf;
    return out;
}

QByteArray quoted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', QByteArrayLiteral("\"\""));
    return '"' + bytes + '"';
}

} // namespace

QByteArray textRecord(const EntryRecord& r)
{
    QByteArray line = QByteArray::number(r.index);
    for (const QString* field : {&r.drive, &r.folder, &r.fileName, &r.depthText, &r.dimensionText, &r.sizeText})
        line += ',' + quoted(*field);
    return line + kCrLf;
}

QByteArray htmlEscaped(const QString& text)
{
    const auto plain = [](QChar c) { return c.unicode() < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'"'; };
    if (std::all_of(text.begin(), text.end(), plain))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size() + 16);
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (c < 0x80)
                out += char(c);
            else
                out += "&#" + QByteArray::number(quint32(c)) + ';';
        }
    }
    return out;
}

QByteArray fileUrl(const QString& path)
{
    return QByteArrayLiteral("file://") + QUrl::toPercentEncoding(path, QByteArrayLiteral("/"));
}

QByteArray htmlHead()
{
    return lines({
        "<HTML>",
        "<HEAD>",
        "<TITLE>",
        "Vistrel-View Image File Report",
        "</TITLE>",
        "<base target=\"_blank\">",
        "</HEAD>",
        "<BODY Align=\"Center\"bgcolor=navy>",
        "<DIV ALIGN=Center>",
        "<FONT FACE=ARIAL COLOR=Yellow>",
        "<H1>Vistrel-Viewer Image File Report</H1>",
        "</FONT>",
        "<P>",
        "<TABLE border=5>",
        "<TR bgcolor=red>",
        "<TH>Item No.</TH><TH colspan=2>File Name</TH>",
        "</TR>",
        "<TR bgcolor=orange>",
        "<TH>Colors Depth</TH><TH>Dimensions</TH><TH>File Size</TH>",
        "</TR>",
    });
}

QByteArray htmlBlock(const EntryRecord& r)
{
    // The link text is proper-cased for show; the link itself names the real file.
    const QByteArray shown = htmlEscaped(ProperCasePath(r.drive + r.folder + r.fileName));
    QByteArray out;
    out += "<B>" + kCrLf;
    out += "<TR bgcolor=gold>" + kCrLf;
    out += "<TD align=center>" + QByteArray::number(r.index) + "</TD><TD colspan=2><a href=\""
           + htmlEscaped(QString::fromLatin1(fileUrl(r.path))) + "\">" + shown + "</A></TD>" + kCrLf;
    out += "</TR>" + kCrLf;
    out += "<TR bgcolor=orange align=center>" + kCrLf;
    out += "<TD>" + htmlEscaped(r.depthText) + "</TD><TD>" + htmlEscaped(r.dimensionText) + "</TD><TD>"
           + htmlEscaped(r.sizeText) + "</TD>" + kCrLf;
    out += "</TR>" + kCrLf;
    out += "</B>" + kCrLf;
    return out;
}

QByteArray htmlTail()
{
    return lines({"</TABLE>", "</DIV>", "</HTML>"});
}

ReportWriter::ReportWriter(const QString& folder)
    : textPath_(folder + kTextReportName)
    , htmlPath_(folder + kHtmlReportName)
{
    text_.path = textPath_;
    html_.path = htmlPath_;
}

void ReportWriter::prepare()
{
    failures_.clear();
    finished_ = false;
    start(text_, QByteArray());
    start(html_, htmlHead());
}

void ReportWriter::add(const EntryRecord& record)
{
    add(ReportPieces{textRecord(record), htmlBlock(record)});
}

void ReportWriter::add(const ReportPieces& pieces)
{
    append(text_, pieces.text);
    append(html_, pieces.html);
}

void ReportWriter::finish()
{
    if (!finished_) {
        append(html_, htmlTail());
        finished_ = true;
    }
    text_.file.close();
    html_.file.close();
}

void ReportWriter::start(Report& report, const QByteArray& bytes)
{
    report.failed = false;
    report.file.close();
    QString reason;
    // Replaced whole first: an append never lands on an earlier scan's report.
    if (!saveFileAtomically(report.path, bytes, &reason) || !report.file.open(report.path, &reason))
        fail(report, reason);
}

void ReportWriter::append(Report& report, const QByteArray& bytes)
{
    if (report.failed)
        return;
    QString reason;
    if (!report.file.append(bytes, &reason))
        fail(report, reason);
}

void ReportWriter::fail(Report& report, const QString& reason)
{
    report.failed = true;
    report.file.close();
    failures_.append({report.path, reason});
}

} // namespace vv::stats
