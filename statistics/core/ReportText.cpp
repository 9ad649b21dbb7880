/*
 * Builds the report bytes by appending into one string per result: doubled quotes for the text
 * record, HTML escaping and file-URL encoding for the HTML block, and fixed head and tail lines.
 * The head opens the table that each block adds rows to, and the tail closes it, so they belong in
 * that order in one file.
 */
#include "ReportText.h"

#include "ProperCase.h"

#include <algorithm>

namespace vv::stats {

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string lines(std::initializer_list<const char*> list)
{
    std::string out;
    for (const char* line : list) {
        out += line;
        out += kCrLf;
    }
    return out;
}

void appendQuoted(std::string& out, std::string_view text)
{
    // A quote inside is doubled: a"b gives "a""b".
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendEscaped(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        // A run of plain characters goes in at once.
        std::size_t plain = i;
        // The run ends at a markup character or at the lead byte of a multi-byte character.
        while (plain < n && p[plain] < 0x80 && p[plain] != '&' && p[plain] != '<' && p[plain] != '>' && p[plain] != '"')
            ++plain;
        out.append(text.substr(i, plain - i));
        if ((i = plain) >= n)
            break;
        const unsigned char b = p[i];
        switch (b) {
        case '&': out += "&amp;"; ++i; continue;
        case '<': out += "&lt;"; ++i; continue;
        case '>': out += "&gt;"; ++i; continue;
        case '"': out += "&quot;"; ++i; continue;
        default: break;
        }
        // Valid UTF-8 here: the record's texts are.
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t c = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < len && i + k < n; ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        i += len;
        out += "&#";
        out += std::to_string(static_cast<unsigned long>(c));
        out += ';';
    }
}

// The file URL of a path (see fileUrl()); it holds nothing HTML would have to escape.
void appendFileUrl(std::string& out, std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Unreserved URL characters and "/" pass as they are. Any other byte, including each byte of a
    // multi-byte character, becomes "%" and two upper-case hex digits.
    const auto kept = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
               || c == '_' || c == '~' || c == '/';
    };
    out += "file://";
    for (std::size_t i = 0; i < path.size();) {
        std::size_t run = i;
        while (run < path.size() && kept(static_cast<unsigned char>(path[run])))
            ++run;
        out.append(path.substr(i, run - i));
        if ((i = run) >= path.size())
            break;
        // A space gives "%20", and the byte 0xC3 gives "%C3".
        const auto c = static_cast<unsigned char>(path[i++]);
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

} // namespace

std::string textRecord(const EntryTexts& r)
{
    std::string line = std::to_string(r.index);
    line.reserve(line.size() + r.folder.size() + r.fileName.size() + 48);
    // Fields go in this fixed order after the index, so a record for entry 7 starts "7," and then
    // the quoted drive.
    for (const std::string* field : {&r.drive, &r.folder, &r.fileName, &r.depthText, &r.dimensionText, &r.sizeText}) {
        line += ',';
        appendQuoted(line, *field);
    }
    line += kCrLf;
    return line;
}

std::string htmlEscaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    appendEscaped(out, text);
    return out;
}

std::string fileUrl(std::string_view path)
{
    std::string out;
    out.reserve(7 + path.size() * 3 / 2);
    appendFileUrl(out, path);
    return out;
}

std::string htmlHeadText()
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

std::string htmlBlock(const EntryTexts& r)
{
    std::string out;
    // Room for the fixed markup and a path whose bytes could all triple when percent-encoded.
    out.reserve(256 + 3 * r.path.size());
    out += "<B>\r\n<TR bgcolor=gold>\r\n<TD align=center>";
    out += std::to_string(r.index);
    out += "</TD><TD colspan=2><a href=\"";
    appendFileUrl(out, r.path);
    out += "\">";
    // The link text is proper-cased for show; the link itself names the real file.
    thread_local std::string shown, cased;
    shown.assign(r.drive);
    shown += r.folder;
    shown += r.fileName;
    // Drive, folder and name are joined and then cased as one path, so a letter after a separator
    // in any of them is upper-cased.
    properCasePath(shown, cased);
    appendEscaped(out, cased);
    out += "</A></TD>\r\n</TR>\r\n<TR bgcolor=orange align=center>\r\n<TD>";
    appendEscaped(out, r.depthText);
    out += "</TD><TD>";
    appendEscaped(out, r.dimensionText);
    out += "</TD><TD>";
    appendEscaped(out, r.sizeText);
    out += "</TD>\r\n</TR>\r\n</B>\r\n";
    return out;
}

std::string htmlTailText()
{
    // Closes the table and division that the head opened, and the document.
    return lines({"</TABLE>", "</DIV>", "</HTML>"});
}

ReportBytes reportBytes(const EntryTexts& record)
{
    // The text record is made first, then the HTML block, from the same texts.
    return {textRecord(record), htmlBlock(record)};
}

} // namespace vv::stats
