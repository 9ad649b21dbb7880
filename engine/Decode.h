#pragma once
// Thread-safe entry points over the codec table: measure and decode files by content.

#include "DecodeBudget.h"
#include "ImageTypes.h"

#include <QRect>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vv {

namespace measure {
class MeasureSession;
struct FileFacts;
}

// Reads the header only. On failure the result is invalid and *error (if given) says why.
ImageInfo measureFile(const QString& path, QString* error = nullptr);
// The same through a session over many files (measure/MeasureMany.h): folders kept open, a file
// named again answered from its first read. *facts (if given) says what the look-up found, also
// when the file cannot be measured. Safe from several threads at once.
ImageInfo measureFile(measure::MeasureSession& session, const QString& path, QString* error = nullptr,
                      measure::FileFacts* facts = nullptr);
// Lets the measuring core hand the types only the engine's players measure (GEM, WMF) to this
// process's engine, as every measure above does first; for code that calls the core directly.
void handEngineToMeasuringCore();

// Decodes the file. On failure the image is null and *error says why. The last decode is kept,
// keyed by path, size, mtime and request, so decoding the same file twice in a row is free.
Decoded decodeFile(const QString& path, const DecodeRequest& request = {}, QString* error = nullptr);

// A decode that draws on a budget shared with other workers (DecodeBudget.h).
struct BudgetedDecode {
    DecodeBudget& budget;
    int threads = 1;               // a worker's own thread; 0 for a thread that is no worker (the UI's)
    std::function<bool()> stopped; // asked while waiting: true ends the wait, and the decode fails
    // Receives the room the decode took, for as long as the caller holds pixels of that size
    // (a full-size decode it is about to write out); without it, the room is given back when
    // the decode returns (a picture reduced while decoding).
    DecodeBudget::Share* keep = nullptr;
};
// The same decode, within a budget: once the file's header is read, waits for the room the
// decode needs (its pixels at the size it decodes them, and the file's bytes). A decode the
// cache answers takes no room.
Decoded decodeFile(const QString& path, const DecodeRequest& request, const BudgetedDecode& within,
                   QString* error = nullptr);
// A part of a picture at its stored size, decoded by itself: `rect` in the pixels of the whole
// picture as a decode returns it (oriented), the image exactly that part of the whole decode for
// this request (whose cover is ignored); info is the whole picture's. Null when the file's type
// cannot decode a part by itself (only sequential full-colour and grey JPEG files can), or when
// the rect misses the picture. Within a budget, it takes the room of the part and the file's bytes
// (handed to `keep` when given).
// Nothing is cached.
Decoded decodeFileRegion(const QString& path, QRect rect, const DecodeRequest& request, const BudgetedDecode* within,
                         QString* error = nullptr);
// The room a decode of these bytes takes: its pixels at the largest size the decoder holds them
// (with a reduction's second picture) and the bytes themselves.
qint64 decodeCost(const uint8_t* data, size_t size, const QString& suffixHint, const DecodeRequest& request);

// The same two paths over bytes already in memory (fuzz targets, and callers that hold the data).
// suffixHint is the type's usual suffix ("pcx", ".PCX"); like a file's suffix it is only a hint.
// Nothing is cached and no sidecar file is looked up.
ImageInfo measureBytes(const uint8_t* data, size_t size, const QString& suffixHint, QString* error = nullptr);
Decoded decodeBytes(const uint8_t* data, size_t size, const QString& suffixHint,
                    const DecodeRequest& request = {}, QString* error = nullptr);

// The kept decode of this file for this request, when it is the one kept; else null (nothing
// is decoded).
Decoded keptDecode(const QString& path, const DecodeRequest& request);
// Forgets the kept decode when it is this very picture (a decode that nobody wanted after all).
void forgetKeptDecode(const QImage& picture);
// Forgets the kept decode (tests, and callers that edit a file in place).
void clearDecodeCache();
// Forgets the kept decode of one file, under any of its names, and whatever decode of it is under
// way: a program that writes the file calls this, since its size and time may not change (a
// turned BMP keeps its size; FAT and SMB times are coarse).
void forgetDecodesOf(const QString& path);

// Once per process, before any thread: sets QImageReader's allocation limit and remembers argv0
// for GraphicsMagick, which is loaded, started and locked down on its first use.
void initialiseCodecs(const char* argv0);

// Metafile text is drawn with the toolkit's fonts, which need a GUI application. Measuring and
// decoding need none, so a program may start without one (vv-bench does: the window system costs
// more than thousands of files) and hand the engine a provider instead. It is called from the
// decoding threads that are about to draw the first text, possibly from several at once, and
// must return once fonts can be used (true) or cannot be had (false); after an answer it is not
// called again. Without a provider, text is drawn where a GUI application exists.
void setFontProvider(std::function<bool()> provider);

} // namespace vv
