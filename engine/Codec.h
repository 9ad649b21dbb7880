#pragma once
// The codec interface. Every decoder is one file that defines one Codec; CodecTable.cpp lists
// them all explicitly (a static library drops objects that only register themselves). A codec
// claims and measures a file through its type's header reader (measure/HeaderReaders.h), which
// the measuring core shares; only the decoding is the codec's own.

#include "ImageTypes.h"
#include "measure/HeaderReaders.h"
#include "measure/PlainFile.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vv {

// A whole file, read into memory: its bytes and suffix, and its path (only for coders that need
// a sidecar file).
struct FileBytes : HeaderBytes {
    QString path;
};

struct Codec {
    const char* name;                                    // the type's three letters: "JPG", "PNG", ...
    int (*sniff)(const FileBytes&);                      // a SniffScore
    bool (*measure)(const FileBytes&, ImageInfo&);       // header only: width, height, stored depth
    bool (*decode)(const FileBytes&, const DecodeRequest&, Decoded&);
};

const std::vector<const Codec*>& codecTable();

// The codec that claims the file best, or nullptr.
const Codec* chooseCodec(const FileBytes& file);

// Why a file could not be read or measured, in the words the engine reports (Measure.cpp).
QString errorText(const measure::Error& error);

// A header reader's answer in the engine's form (the format is the reader's name).
bool measureWith(const HeaderReader& reader, const HeaderBytes& bytes, ImageInfo& info);
ImageInfo imageInfoOf(const HeaderInfo& header);

// A codec's sniff and measure: those of its type's header reader.
template <const HeaderReader& R>
int sniffBy(const FileBytes& f)
{
    return R.sniff(f);
}

template <const HeaderReader& R>
bool measureBy(const FileBytes& f, ImageInfo& info)
{
    return measureWith(R, f, info);
}
// The size a full-size decode of w x h is reduced to for this request (see
// DecodeRequest::fullUpTo), or an invalid size when it stays whole. (Decode.cpp)
QSize reductionFor(int w, int h, const DecodeRequest& request);

} // namespace vv
