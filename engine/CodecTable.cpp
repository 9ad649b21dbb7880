#include "Codec.h"
#include "codecs/CodecList.h"

namespace vv {

// Every codec of the engine, signature formats first. Adding a format is one file in codecs/
// and one line here (in both tables) and in CodecList.h.
const std::vector<const Codec*>& codecTable()
{
    static const std::vector<const Codec*> table = {
        // jpeglib
        &kJpgCodec,
        // Qt image readers
        &kPngCodec, &kGifCodec, &kBmpCodec, &kIcoCodec, &kCurCodec,
        // libtiff
        &kTifCodec,
        // GraphicsMagick, one named coder each
        &kPnmCodec, &kRleCodec, &kWpgCodec, &kWmfCodec, &kPcxCodec,
        &kDibCodec, &kTgaCodec, &kCutCodec, &kHrzCodec, &kMacCodec, &kArtCodec,
        // our own decoders
        &kIffCodec, &kMspCodec, &kPicCodec, &kEmfCodec, &kGemCodec, &kImgCodec, &kRasCodec,
    };
    return table;
}

const std::vector<const CodecHeader*>& headerTable()
{
    static const std::vector<const CodecHeader*> table = {
        &kJpgHeader, &kPngHeader, &kGifHeader, &kBmpHeader, &kIcoHeader, &kCurHeader, &kTifHeader,
        &kPnmHeader, &kRleHeader, &kWpgHeader, &kWmfHeader, &kPcxHeader, &kDibHeader,
        &kTgaHeader, &kCutHeader, &kHrzHeader, &kMacHeader, &kArtHeader, &kIffHeader, &kMspHeader,
        &kPicHeader, &kEmfHeader, &kGemHeader, &kImgHeader, &kRasHeader,
    };
    return table;
}

} // namespace vv
