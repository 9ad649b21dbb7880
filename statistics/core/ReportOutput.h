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

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vv::stats {

class ReportOutput {
public:
    // folder: where the reports go, with a trailing "/" (the program folder). With aside, each
    // report is written by a thread of its own: every write costs a system call, and the two
    // files' writes then go on at once, beside the scan. The entries still go in one by one, in
    // order, each as soon as its file's thread comes to it.
    explicit ReportOutput(const std::string& folder, bool aside = false);
    // Entries handed over are written (without the HTML tail when finish() was not called).
    ~ReportOutput();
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
    std::vector<Failure> failures() const;

private:
    class Aside;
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
    void endAside(bool tail);

    const bool aside_;
    std::unique_ptr<Aside> textAside_; // while the reports' threads run
    std::unique_ptr<Aside> htmlAside_;
    bool finished_ = false;
    mutable std::mutex failuresMutex_;
    std::vector<Failure> failures_;
};

} // namespace vv::stats
