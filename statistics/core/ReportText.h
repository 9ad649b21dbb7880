#pragma once
// The bytes of the two report files, "Report.Txt" and "Report.Html", in plain C++: one entry's text
// record and HTML block, and the HTML report's head and tail. Texts are UTF-8.
#include "ScanRules.h"

#include <string>
#include <string_view>

namespace vv::stats {

inline constexpr char kTextReportFile[] = "Report.Txt";
inline constexpr char kHtmlReportFile[] = "Report.Html";

// One record line of the text report: the index, then the six texts in double quotes (a quote
// inside a text doubled), joined by commas, ended by CR LF.
std::string textRecord(const EntryTexts& record);
// The HTML report's 20 head lines, 8 lines of one entry, 3 tail lines; CR LF line ends. Names are
// escaped (markup characters, and everything outside ASCII as a character reference, so the
// file reads the same in any browser); the link is the percent-encoded file URL of the real path.
std::string htmlHeadText();
std::string htmlBlock(const EntryTexts& record);
std::string htmlTailText();
// Text made safe for HTML, as above.
std::string htmlEscaped(std::string_view text);
// "file://" and the path with every byte outside letters, digits, "-._~" and "/" percent-encoded.
std::string fileUrl(std::string_view path);

// An entry's text record and HTML block, made together.
struct ReportBytes {
    std::string text;
    std::string html;
};
ReportBytes reportBytes(const EntryTexts& record);

} // namespace vv::stats
