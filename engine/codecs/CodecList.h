#pragma once
// One Codec object per file type family; each is defined in its own file in this folder.

#include "../Codec.h"

namespace vv {

extern const Codec kJpgCodec;   // JpegCodec.cpp

extern const Codec kPngCodec;   // QtCodecs.cpp
extern const Codec kGifCodec;
extern const Codec kBmpCodec;   // BMP with a file header, also Windows RLE bitmaps and .DIB files that have one
extern const Codec kIcoCodec;
extern const Codec kCurCodec;

extern const Codec kTifCodec;   // TiffCodec.cpp

extern const Codec kPnmCodec;   // MagickCodecs.cpp: PBM/PGM/PPM/PNM, binary and ASCII
extern const Codec kRleCodec;   // Utah RLE
extern const Codec kWpgCodec;
extern const Codec kWmfCodec;
extern const Codec kPcxCodec;
extern const Codec kDibCodec;   // headerless DIB
extern const Codec kTgaCodec;
extern const Codec kCutCodec;
extern const Codec kHrzCodec;
extern const Codec kMacCodec;
extern const Codec kArtCodec;

extern const Codec kIffCodec;   // IffCodec.cpp: ILBM and PBM forms (.IFF, .LBM)
extern const Codec kMspCodec;   // MspCodec.cpp
extern const Codec kPicCodec;   // PicCodec.cpp
extern const Codec kEmfCodec;   // EmfCodec.cpp
extern const Codec kGemCodec;   // GemCodec.cpp: GEM metafile
extern const Codec kImgCodec;   // ImgCodec.cpp: GEM raster (.IMG, and .GEM holding raster data)
extern const Codec kRasCodec;   // RasCodec.cpp: Sun raster, every type (run-length included)

// The same codecs' header sides alone, in the same order (headerTable(), CodecTable.cpp).
extern const CodecHeader kJpgHeader, kPngHeader, kGifHeader, kBmpHeader, kIcoHeader, kCurHeader, kTifHeader,
    kPnmHeader, kRleHeader, kWpgHeader, kWmfHeader, kPcxHeader, kDibHeader, kTgaHeader, kCutHeader,
    kHrzHeader, kMacHeader, kArtHeader, kIffHeader, kMspHeader, kPicHeader, kEmfHeader, kGemHeader, kImgHeader, kRasHeader;

// Measuring a file read in pieces: the same answers as the codec's measure over the whole file,
// from a read or two of a few kilobytes.
class FileWindow;
bool measureJpegIn(FileWindow& file, ImageInfo& info);  // JpegCodec.cpp
bool measureTifIn(FileWindow& file, ImageInfo& info);   // TiffCodec.cpp

// The most bytes a decode of a file of these types can read, judged from the header in its first
// bytes: generous, so that no real file comes near it, while a small header in front of a huge
// file reads little. 0 when the start is too short to tell (the whole file is read then).
std::size_t jpegReadBound(const FileBytes& start);  // JpegCodec.cpp
std::size_t pngReadBound(const FileBytes& start);   // QtCodecs.cpp
std::size_t gifReadBound(const FileBytes& start);
std::size_t bmpReadBound(const FileBytes& start);
std::size_t pnmReadBound(const FileBytes& start);   // MagickCodecs.cpp
std::size_t pcxReadBound(const FileBytes& start);

// A part of a JPEG picture at its stored size: `rect` in the pixels of the picture as it stands
// upright (its EXIF orientation applied), the picture cut to exactly that part (out.info is the
// whole picture's). False when the file cannot be decoded in parts as the whole would be (it
// then takes a whole decode). (JpegCodec.cpp)
bool decodeJpegRegion(const FileBytes& f, QRect rect, const DecodeRequest& req, Decoded& out);

// Remembers argv0 for GraphicsMagick, which starts on its first use (MagickCodecs.cpp).
void initialiseMagick(const char* argv0);

} // namespace vv
