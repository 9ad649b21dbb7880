#include "StubCodec.h"
namespace vv { VV_STUB_CODEC(kTifCodec, "TIF") }
