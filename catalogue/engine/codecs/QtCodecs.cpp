#include "StubCodec.h"
namespace vv {
VV_STUB_CODEC(kPngCodec, "PNG") VV_STUB_CODEC(kGifCodec, "GIF") VV_STUB_CODEC(kBmpCodec, "BMP")
VV_STUB_CODEC(kIcoCodec, "ICO") VV_STUB_CODEC(kCurCodec, "CUR")
}
