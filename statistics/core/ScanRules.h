#pragma once
// The statistics scan's rules in plain C++ (no toolkit), so that a program without it runs the
// very same scan: the type a path counts under, the colour and size classes, the counts, the
// texts of an entry's record. Paths and texts are UTF-8.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vv {

struct PreferenceValues;

namespace stats {

// Colour classes, in the order of their boxes: "2", "16", "256", "64K", "16.7M", "Unknown".
enum ColourClass { Colours2, Colours16, Colours256, Colours64K, Colours167M, ColoursUnknown, kColourClasses };
// Size classes, in the order of their counters: "0 Length", "<=100", "<=200", "<=300", "<=400",
// ">400" (kilobytes of 1000 bytes).
enum SizeClass { SizeZero, Size100, Size200, Size300, Size400, SizeAbove400, kSizeClasses };

inline constexpr int kScanFileTypes = 29;
// The captions of the boxes, in their order.
extern const std::array<const char*, kColourClasses> kColourCaptions;
extern const std::array<const char*, kSizeClasses> kSizeCaptions;
// The extension of file type k (1..29), as the file-type table has it (".ART"); k must be valid.
const char* scanFileTypeExtension(int k);

// The file type a path counts under: 1..29 in file-type table order, 0 for none. The last four
// characters decide (".JPE" counts as JPG), after surrounding blanks are dropped; ".JPEG" counts
// as JPG and ".TIFF" as TIF, as the search takes them. Letters compare without case, as the
// toolkit compares them (its case folding, which also takes "ſ" for "s").
int fileTypeOf(std::string_view path);
ColourClass colourClassOf(int bitsPerPixel);
SizeClass sizeClassOf(long long bytes);

// "#,###": the digits grouped in threes with `separator`; 0 gives "".
std::string groupedText(long long n, std::string_view separator);

struct ScanOptions {
    bool countTypes = true;
    bool countSizes = true;
    bool countDepths = true;
    // The three check boxes of the options dialog; 1 switches a count on (the statistics library).
    static ScanOptions fromPreferences(const PreferenceValues& values);
};

struct ScanCounts {
    std::array<int, 30> types{};               // [1..29]; [0] unused
    std::array<int, kColourClasses> colours{};
    std::array<int, kSizeClasses> sizes{};
    long long totalSize = 0;                    // bytes of the files counted by size
    int typeTotal() const;
    int colourTotal() const;
    int sizeTotal() const;
    bool operator==(const ScanCounts&) const = default;
};

// What the scan learns of one file on disk, under its switches: the header's size and depth
// (all 0 when nothing was measured) and the length in bytes (0 for a missing file).
struct ScanFacts {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    long long size = 0;
};

// One scanned display-list entry, as the report files and the grid show it.
struct EntryTexts {
    int index = 0;              // 0-based position in the display list
    std::string path;           // the entry itself (the real path: links are made from it)
    std::string drive;          // always empty on this system
    std::string folder;         // up to and including the last "/"
    std::string fileName;
    std::string depthText;      // "24 bpp"; empty when nothing was measured
    std::string dimensionText;  // "640 x 480"; empty when nothing was measured
    std::string sizeText;       // "123,456"; empty for 0 bytes or when sizes are not counted
    bool operator==(const EntryTexts&) const = default;
};

EntryTexts makeEntryTexts(int index, std::string_view path, const ScanFacts& facts, std::string_view groupSeparator);

// Drive (always empty here), folder up to and including the last "/", and the file name; without
// "/" the file name is the whole text.
void splitPath(std::string_view path, std::string& drive, std::string& folder, std::string& fileName);

// Valid UTF-8 with each bad sequence replaced by U+FFFD, as the toolkit decodes a file name:
// text made from a name that is not UTF-8 reads as the rest of the program shows it.
std::string validUtf8(std::string_view bytes);

} // namespace stats
} // namespace vv
