#pragma once
// Our own small readers of the headers of the types GraphicsMagick decodes: enough of each header
// to claim the file and to measure it (size and stored depth) without decoding any pixels, and
// to tell the decoder whether an alpha channel is real. No GraphicsMagick here.

#include "HeaderBytes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vv::magick {

struct Header {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool alpha = false;  // the file stores real alpha; otherwise the decoder forces opaque pixels
};

// True when the file's suffix is one of these (lower case, no dot).
bool suffixIn(const HeaderBytes& f, std::initializer_list<const char*> suffixes);

// Each reader checks its header against the file size; false when it does not check out.
bool pnmMagic(const HeaderBytes& f);            // "P1".."P6" and a whitespace
bool readPnm(const HeaderBytes& f, Header& h);  // P1..P6
bool readTga(const HeaderBytes& f, Header& h);
bool readDib(const HeaderBytes& f, Header& h);  // a BITMAPINFOHEADER (40, 108 or 124 bytes) at offset 0
bool readPcx(const HeaderBytes& f, Header& h);
bool readRle(const HeaderBytes& f, Header& h);  // Utah RLE
bool readCut(const HeaderBytes& f, Header& h);
bool readHrz(const HeaderBytes& f, Header& h);
bool readMac(const HeaderBytes& f, Header& h);
bool readArt(const HeaderBytes& f, Header& h);
// Where MacPaint's PackBits runs end once they cover the whole page, or 0 when the file ends first
// (sniffing only: reads the run headers, not the pixels).
std::size_t macRunsEnd(const HeaderBytes& f);
// A MacBinary header that names the file type PNTG.
bool macIsPaintBinary(const HeaderBytes& f);
// WPG: the first bitmap record, the picture the decoder returns first (it draws no vector
// records). False when the file has none.
bool readWpgBitmap(const HeaderBytes& f, Header& h);
// Turns the records that embed whole files (PostScript and whatever the decoder would detect in
// them by content) into records it skips.
void blankWpgEmbeddedFiles(uint8_t* wpg, std::size_t size);
bool wpgHeaderOk(const HeaderBytes& f);
bool wmfHeaderOk(const HeaderBytes& f);

// The offset of the pixel data of a headerless DIB from the start of its BITMAPINFOHEADER (the
// header, its colour masks and its colour table), or 0 when the header does not check out.
std::size_t dibPixelOffset(const HeaderBytes& f);

// CUT's sidecar palette (the "AH" format): colours as 0xAARRGGBB (opaque); empty when it does
// not check out.
std::vector<uint32_t> parseCutPalette(const uint8_t* pal, std::size_t size);

} // namespace vv::magick
