/*
 * Two Report slots, text and HTML, go through start, append and fail. prepare() rewrites each file
 * whole, then opens it for appending. add() appends to both. fail() marks the slot failed, closes
 * it and records its path with a reason, so that append() skips it from then on. finish() appends
 * the HTML tail once per prepare().
 */
#include "ReportOutput.h"

#include "ReportText.h"


namespace vv::stats {

namespace {

std::string reasonOf(int error)
{
    const std::string words = writing::errorWords(error);
    // An empty or generic system text gives way to a plain sentence, so a recorded reason is never
    // empty.
    return words.empty() || words == "Unknown error" ? std::string("the file could not be written") : words;
}

} // namespace

ReportOutput::ReportOutput(const std::string& folder)
{
    text_.path = folder + kTextReportFile;
    html_.path = folder + kHtmlReportFile;
}

void ReportOutput::prepare()
{
    failures_.clear();
    finished_ = false;
    start(text_, {});
    start(html_, htmlHeadText());
}

void ReportOutput::add(std::string text, std::string html)
{
    append(text_, text);
    append(html_, html);
}

void ReportOutput::finish()
{
    if (!finished_)
        append(html_, htmlTailText());
    finished_ = true;
    text_.file.close();
    html_.file.close();
}

void ReportOutput::start(Report& report, std::string_view bytes)
{
    report.failed = false;
    report.file.close();
    // Replaced whole first: an append never lands on an earlier scan's report.
    int error = writing::saveWhole(report.path, bytes.data(), bytes.size());
    if (!error)
        error = report.file.open(report.path);
    if (error)
        fail(report, error);
}

void ReportOutput::append(Report& report, std::string_view bytes)
{
    if (report.failed)
        return;
    if (const int error = report.file.append(bytes.data(), bytes.size()))
        fail(report, error);
}

void ReportOutput::fail(Report& report, int error)
{
    report.failed = true;
    report.file.close();
    failures_.push_back({report.path, reasonOf(error)});
}

} // namespace vv::stats
