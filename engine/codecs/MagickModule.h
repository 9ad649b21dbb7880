#pragma once
// The part of the engine that calls GraphicsMagick, built as a module of its own (vv_magick) and
// loaded on the first GraphicsMagick decode (MagickCodecs.cpp). GraphicsMagick brings some
// seventy libraries with it; linked into the program, loading them would cost every start
// (about a tenth of a second) even when no file of its types is ever opened.
//
// Both sides are built together from one tree, so the table below may use Qt types; the entry
// point's name carries the table's version, and the table its size.

#include "MagickAccess.h"

#include <QImage>
#include <QList>
#include <QRgb>
#include <cstddef>
#include <cstdint>

namespace vv::magick {

struct ModuleApi {
    std::size_t size;  // sizeof(ModuleApi) as the module was built

    // Starts GraphicsMagick and locks it down: no signal handlers, only our coders, no program
    // execution, no URLs, no file reads but a CUT picture and its palette. Called once per
    // process, by the loader; false when GraphicsMagick could not start.
    bool (*initialise)(const char* argv0);

    // The first picture of a blob, decoded by the named coder ("PCX", never detected), as RGB32,
    // or ARGB32 when alpha is asked for and the picture has it. Null on any error.
    QImage (*decodeBlob)(const char* coder, const void* data, std::size_t size, bool alpha);

    // The same, with the picture's colour indexes looked up in this palette when it is not
    // empty (a CUT picture whose palette we read ourselves).
    QImage (*decodeBlobWithPalette)(const char* coder, const void* data, std::size_t size,
                                    const QList<QRgb>& palette);

    // A CUT picture read by name, so the coder applies the palette file beside it; only these
    // two files may be opened. Both paths are absolute and hold nothing the library parses.
    QImage (*decodeCutFile)(const char* path, const char* palettePath);

    // The size of the first picture of a blob without decoding its pixels (WMF).
    bool (*pingBlob)(const char* coder, const void* data, std::size_t size, unsigned long* width,
                     unsigned long* height);

    // The lock-down, as the coders see it (MagickAccess.h).
    bool (*wouldAllow)(Access access, const char* path);
    bool (*hasCoder)(const char* name);
};

} // namespace vv::magick

#define VV_MAGICK_ENTRY vv_magick_module_v1
#define VV_MAGICK_ENTRY_NAME "vv_magick_module_v1"
extern "C" const vv::magick::ModuleApi* VV_MAGICK_ENTRY();
