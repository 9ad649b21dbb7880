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
// What libtiff says of a TIFF when it opens it, which our own directory reader (the codec's
// measure) must say too: for the tests and the fuzzer.
bool measureTiffWithLibrary(const FileBytes& f, ImageInfo& info);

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

// A part of a JPEG picture at its stored size: `rect` in the pixels of the picture as it stands
// upright (its EXIF orientation applied), the picture cut to exactly that part (out.info is the
// whole picture's). False when the file cannot be decoded in parts as the whole would be (it
// then takes a whole decode). (JpegCodec.cpp)
bool decodeJpegRegion(const FileBytes& f, QRect rect, const DecodeRequest& req, Decoded& out);

// Remembers argv0 for GraphicsMagick, which starts on its first use (MagickCodecs.cpp).
void initialiseMagick(const char* argv0);

} // namespace vv
