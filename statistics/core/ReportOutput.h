#pragma once
// Writing the two report files of a statistics scan, "Report.Txt" and "Report.Html" in the program
// folder. The scan's start replaces each whole (the text report empty, the HTML report with its
// head); then each entry's records are appended straight to both files as the entry is done, one
// write per file, so a crash leaves every entry done so far on disk; the end appends the HTML tail.
//
// These appends are the one place the program does not write a file whole. An append that fails
// or is cut short is taken back to the end of the last whole entry; that file then takes nothing
// more in this scan (no gap, no tail after a missing entry), and the failure is kept, once per
// file, with the system's words, for the caller to report. The other file and the counts go on.
#include "FileWriting.h"

#include <string>
#include <string_view>
#include <vector>

namespace vv::stats {

class ReportOutput {
public:
    // folder: where the reports go, with a trailing "/" (the program folder).
    explicit ReportOutput(const std::string& folder);
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    const std::string& textPath() const { return text_.path; }
    const std::string& htmlPath() const { return html_.path; }

    // Replaces both reports, each in one step: the text report empty, the HTML report with its head.
    void prepare();
    // Appends one entry's text record and HTML block (ReportText.h) to the files.
    void add(std::string text, std::string html);
    // Appends the HTML tail and closes both files.
    void finish();

    // The files that could not be written since prepare(), each once, with the reason.
    struct Failure {
        std::string path;
        std::string reason;
    };
    const std::vector<Failure>& failures() const { return failures_; }

private:
    struct Report {
        std::string path;
        writing::AppendFile file;
        bool failed = false;
    };
    void start(Report& report, std::string_view bytes);
    void append(Report& report, std::string_view bytes);
    void fail(Report& report, int error);

    Report text_;
    Report html_;
    bool finished_ = false;
    std::vector<Failure> failures_;
};

} // namespace vv::stats
