/*
 * Classifies scanned image files and builds the texts of their report records. fileTypeOf reads a
 * path's last characters backwards as UTF-8, folds their case and matches them against the
 * extension table. colourClassOf and sizeClassOf bucket a measured depth and length, and
 * groupedText formats byte counts. makeEntryTexts combines splitPath, the depth, the dimensions
 * and groupedText into one record. validUtf8 turns arbitrary bytes into UTF-8, and none of the
 * functions keep state between calls.
 */
#include "ScanRules.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace vv::stats {

namespace {

// The file-type table's extensions, in its order (1..29).
constexpr std::array<const char*, kScanFileTypes> kExtensions = {
    ".ART", ".BMP", ".CUR", ".CUT", ".DIB", ".EMF", ".GEM", ".GIF", ".HRZ", ".ICO",
    ".IFF", ".IMG", ".JPG", ".LBM", ".MAC", ".MSP", ".PBM", ".PCX", ".PGM", ".PIC",
    ".PNG", ".PNM", ".PPM", ".RAS", ".RLE", ".TGA", ".TIF", ".WMF", ".WPG",
};

// One character of valid UTF-8 before `end`, read backwards: its code and where it starts.
char32_t codeBefore(std::string_view text, std::size_t& end)
{
    // Needs end > 0. It steps back over at most three continuation bytes (10xxxxxx). For "é" (C3
    // A9) with end 2, start moves from 1 to 0, so n is 2.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + start;
    const std::size_t n = end - start;
    end = start;
    // A single byte, or a run with no lead byte in front, yields its last byte raw. A stray
    // continuation byte is at least 0x80, so it can never match an ASCII letter of an extension.
    if (n == 1 || p[0] < 0xC0)
        return p[n - 1];
    // Keeps the lead byte's payload bits for the sequence length, then adds six bits per
    // continuation byte. C5 BF gives (0x05 << 6) | 0x3F = 0x17F, which foldedCapital turns into
    // 'S'.
    char32_t c = p[0] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < n; ++i)
        c = (c << 6) | (p[i] & 0x3F);
    return c;
}

// The letter a character folds to for a comparison without case, when that is an ASCII capital
// of some ending; else the character itself (upper-cased when ASCII). The tests check this
// against the toolkit's folding of every character.
char32_t foldedCapital(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c == 0x017F) // LATIN SMALL LETTER LONG S
        return 'S';
    return c;
}

} // namespace

const std::array<const char*, kColourClasses> kColourCaptions = {"2", "16", "256", "64K", "16.7M", "Unknown"};
const std::array<const char*, kSizeClasses> kSizeCaptions = {"0 Length", "<=100", "<=200", "<=300", "<=400", ">400"};

const char* scanFileTypeExtension(int k)
{
    // k is 1-based, so k = 1 reads kExtensions[0], ".ART".
    return kExtensions[std::size_t(k - 1)];
}

int fileTypeOf(std::string_view path)
{
    // Blanks only, as the old trim took them; a tab or line break belongs to the name.
    std::size_t first = 0, last = path.size();
    // Only spaces are dropped here.
    while (first < last && path[first] == ' ')
        ++first;
    while (last > first && path[last - 1] == ' ')
        --last;
    const std::string_view name = path.substr(first, last - first);
    // The last five characters, folded, last one first.
    char32_t tail[5] = {};
    int count = 0;
    // Collects the name's last five characters in reverse, so tail[0] is the final one. For
    // "x.jpeg" this gives E, G, P, J, '.' and count 5.
    for (std::size_t end = name.size(); end > 0 && count < 5;)
        tail[count++] = foldedCapital(codeBefore(name, end));
    const auto endsWith = [&](const char* ending) {
        const int n = int(std::char_traits<char>::length(ending));
        // An ending longer than the characters read cannot match, which keeps ".JPEG" from
        // matching a four-character name.
        if (n > count)
            return false;
        for (int i = 0; i < n; ++i)
            if (tail[i] != char32_t(static_cast<unsigned char>(ending[n - 1 - i])))
                return false;
        return true;
    };
    // Every table entry is four characters, so at most one of them matches. The longer forms are
    // tried only after the whole table fails.
    for (int k = 1; k <= kScanFileTypes; ++k)
        if (endsWith(kExtensions[std::size_t(k - 1)]))
            return k;
    // These are the 1-based positions of ".JPG" and ".TIF" in kExtensions.
    constexpr int jpg = 13, tif = 27;
    if (endsWith(".JPE") || endsWith(".JPEG"))
        return jpg;
    if (endsWith(".TIFF"))
        return tif;
    return 0;
}

ColourClass colourClassOf(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return Colours2;
    case 4: return Colours16;
    case 8: return Colours256;
    case 16: return Colours64K;
    case 24: return Colours167M;
    default: return ColoursUnknown; // 2-bit, 32-bit, deeper, and nothing measured
    }
}

SizeClass sizeClassOf(long long bytes)
{
    // Bounds are inclusive and decimal: 100000 is Size100 and 100001 is Size200. Zero and negative
    // lengths go to SizeZero.
    if (bytes <= 0)
        return SizeZero;
    if (bytes <= 100000)
        return Size100;
    if (bytes <= 200000)
        return Size200;
    if (bytes <= 300000)
        return Size300;
    if (bytes <= 400000)
        return Size400;
    return SizeAbove400;
}

std::string groupedText(long long n, std::string_view separator)
{
    if (n == 0)
        return {};
    char buffer[24];
    // The negation is done in unsigned arithmetic, so the most negative long long gives 2^63
    // without overflow.
    const unsigned long long magnitude = n < 0 ? 0ULL - (unsigned long long)n : (unsigned long long)n;
    const std::string_view digits(buffer, std::size_t(std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr - buffer));
    std::string out;
    // Reserves one separator per three digits plus a sign.
    out.reserve(digits.size() + digits.size() / 3 * separator.size() + 1);
    if (n < 0)
        out += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit whose count of remaining digits is a multiple of
        // three. For 1234567 (seven digits), i = 1 leaves 6 and i = 4 leaves 3, giving
        // "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    return out;
}

int ScanCounts::typeTotal() const
{
    // Sums all 30 slots, including slot 0.
    return std::accumulate(types.begin(), types.end(), 0);
}

int ScanCounts::colourTotal() const
{
    return std::accumulate(colours.begin(), colours.end(), 0);
}

int ScanCounts::sizeTotal() const
{
    return std::accumulate(sizes.begin(), sizes.end(), 0);
}

void splitPath(std::string_view path, std::string& drive, std::string& folder, std::string& fileName)
{
    drive.clear();
    // Only '/' separates. "/a/b.png" gives folder "/a/" and file name "b.png".
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
    folder.assign(path.substr(0, name));
    fileName.assign(path.substr(name));
}

EntryTexts makeEntryTexts(int index, std::string_view path, const ScanFacts& facts, std::string_view groupSeparator)
{
    EntryTexts r;
    r.index = index;
    r.path.assign(path);
    splitPath(path, r.drive, r.folder, r.fileName);
    // Built in place: short texts, no temporary strings.
    char buffer[48];
    if (facts.bitsPerPixel != 0) {
        // The widths and " x " fit well inside the 48-byte buffer.
        char* end = std::to_chars(buffer, buffer + 16, facts.bitsPerPixel).ptr;
        r.depthText.assign(buffer, std::size_t(end - buffer)).append(" bpp");
    }
    if (facts.width != 0 && facts.height != 0) {
        char* end = std::to_chars(buffer, buffer + 16, facts.width).ptr;
        end = std::copy_n(" x ", 3, end);
        end = std::to_chars(end, buffer + sizeof buffer, facts.height).ptr;
        r.dimensionText.assign(buffer, std::size_t(end - buffer));
    }
    r.sizeText = groupedText(facts.size, groupSeparator);
    return r;
}

std::string validUtf8(std::string_view bytes)
{
    // The toolkit's decoder: a byte that cannot start a whole, shortest, valid character is one
    // U+FFFD, and decoding goes on at the byte after it.
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t ascii = 0;
    // Leading ASCII is copied in one piece, and all-ASCII input returns here.
    while (ascii < n && p[ascii] < 0x80)
        ++ascii;
    std::string out(bytes.substr(0, ascii));
    if (ascii == n)
        return out;
    out.reserve(n + 8);
    const auto continuation = [&](std::size_t at) { return at < n && (p[at] & 0xC0) == 0x80; };
    for (std::size_t i = ascii; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        std::size_t need = 0;
        char32_t c = 0, least = 0;
        // C0, C1 and F5 to FF never start a valid sequence, and neither does a continuation byte.
        // For these need stays 0, so ok is false.
        if (b >= 0xC2 && b < 0xE0)
            need = 2, c = b & 0x1F, least = 0x80;
        else if (b >= 0xE0 && b < 0xF0)
            need = 3, c = b & 0x0F, least = 0x800;
        else if (b >= 0xF0 && b < 0xF5)
            need = 4, c = b & 0x07, least = 0x10000;
        bool ok = need != 0;
        for (std::size_t k = 1; ok && k < need; ++k) {
            ok = continuation(i + k);
            if (ok)
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates, and values
        // above U+10FFFF.
        ok = ok && c >= least && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF;
        if (ok) {
            out.append(bytes.substr(i, need));
            i += need;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

} // namespace vv::stats
