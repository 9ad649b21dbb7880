#include "StubCodec.h"
namespace vv {
VV_STUB_CODEC(kPnmCodec, "PNM") VV_STUB_CODEC(kRasCodec, "RAS") VV_STUB_CODEC(kRleCodec, "RLE")
VV_STUB_CODEC(kWpgCodec, "WPG") VV_STUB_CODEC(kWmfCodec, "WMF") VV_STUB_CODEC(kPcxCodec, "PCX")
VV_STUB_CODEC(kDibCodec, "DIB") VV_STUB_CODEC(kTgaCodec, "TGA") VV_STUB_CODEC(kCutCodec, "CUT")
VV_STUB_CODEC(kHrzCodec, "HRZ") VV_STUB_CODEC(kMacCodec, "MAC") VV_STUB_CODEC(kArtCodec, "ART")
void initialiseMagick(const char*) {}
}
