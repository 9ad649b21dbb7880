#pragma once
// The header sides of PNG, GIF, BMP (with the Windows RLE and .DIB files that carry a file
// header), ICO and CUR, and what their decoders take from them: a BMP's info header, an icon's
// chosen entry, the place of a GIF's first image.

#include "HeaderBytes.h"

namespace vv {

namespace png {
inline constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// Width, height and stored depth from the IHDR chunk at `at` (the start of a PNG stream).
bool readPngHeader(const HeaderBytes& f, std::size_t at, HeaderInfo& info);
} // namespace png

namespace gif {
// The offset of the first image descriptor, past any extension blocks from `p` on; 0 when there
// is none.
std::size_t firstImage(const HeaderBytes& f, std::size_t p);
// The same from the start of the file (after the screen descriptor and its colour table).
std::size_t firstImage(const HeaderBytes& f);
} // namespace gif

namespace bmp {
inline constexpr std::size_t kBmpFileHeader = 14;

enum BmpCompression : uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3 };

struct DibHeader {
    uint32_t size = 0;
    int width = 0;
    int height = 0; // negative: rows stored top row first
    int bits = 0;
    uint32_t compression = BiRgb;
};

// A BMP's size and depth, and its info header for the decoder.
bool measureBmp(const HeaderBytes& f, HeaderInfo& info, DibHeader* header = nullptr);
} // namespace bmp

namespace ico {
inline constexpr int kIconType = 1;
inline constexpr int kCursorType = 2;
// The entry shown and reported (its index in *chosen): the largest, and of those the deepest.
bool measureIcon(const HeaderBytes& f, int type, HeaderInfo& info, int* chosen);
} // namespace ico

} // namespace vv
