#pragma once
// A codec that claims nothing: a placeholder until the real decoder exists.
#include "CodecList.h"
#define VV_STUB_CODEC(var, nm) \
    const Codec var = {nm, [](const FileBytes&) { return int(NotMine); }, \
                       [](const FileBytes&, ImageInfo&) { return false; }, \
                       [](const FileBytes&, const DecodeRequest&, Decoded&) { return false; }};
