#include "Codec.h"
#include "codecs/CodecList.h"

namespace vv {

// Every codec of the engine, signature formats first. Adding a format is one file in codecs/
// and one line here and in CodecList.h, and its header reader in measure/ (HeaderReaders.cpp).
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

ImageInfo imageInfoOf(const HeaderInfo& header)
{
    ImageInfo info;
    info.width = header.width;
    info.height = header.height;
    info.bitsPerPixel = header.bitsPerPixel;
    if (header.type)
        info.format = header.type;
    return info;
}

bool measureWith(const HeaderReader& reader, const HeaderBytes& bytes, ImageInfo& info)
{
    HeaderInfo header;
    if (!reader.measure || !reader.measure(bytes, header))
        return false;
    header.type = reader.name;
    info = imageInfoOf(header);
    return true;
}

} // namespace vv
