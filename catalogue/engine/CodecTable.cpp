#include "Codec.h"
#include "codecs/CodecList.h"

namespace vv {

// Every codec of the engine, signature formats first. Adding a format is one file in codecs/
// and one line here and in CodecList.h.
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

} // namespace vv
