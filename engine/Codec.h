#pragma once
// The codec interface. Every decoder is one file that defines one Codec; CodecTable.cpp lists
// them all explicitly (a static library drops objects that only register themselves).

#include "ImageTypes.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vv {

// A whole file, mapped or read into memory.
struct FileBytes {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    QString path;     // the file's path (only for coders that need a sidecar file)
    QString suffix;   // lower case, without the dot: a hint only

    bool has(std::size_t offset, std::size_t len) const { return offset <= size && len <= size - offset; }
    uint8_t u8(std::size_t o) const { return o < size ? data[o] : 0; }
    bool startsWith(const char* magic, std::size_t len, std::size_t offset = 0) const
    {
        return has(offset, len) && std::memcmp(data + offset, magic, len) == 0;
    }
    uint16_t le16(std::size_t o) const { return has(o, 2) ? uint16_t(data[o] | data[o + 1] << 8) : 0; }
    uint16_t be16(std::size_t o) const { return has(o, 2) ? uint16_t(data[o] << 8 | data[o + 1]) : 0; }
    uint32_t le32(std::size_t o) const
    {
        return has(o, 4) ? uint32_t(data[o]) | uint32_t(data[o + 1]) << 8 | uint32_t(data[o + 2]) << 16 | uint32_t(data[o + 3]) << 24 : 0;
    }
    uint32_t be32(std::size_t o) const
    {
        return has(o, 4) ? uint32_t(data[o]) << 24 | uint32_t(data[o + 1]) << 16 | uint32_t(data[o + 2]) << 8 | uint32_t(data[o + 3]) : 0;
    }
};

// How sure a codec is that a file is its own. The highest score wins; ties go to the earlier
// table entry.
enum SniffScore : int {
    NotMine = 0,
    Plausible = 10,        // a format without a signature whose header checks out
    PlausibleByName = 50,  // the same, and the file's suffix is one of the codec's own
    Signature = 100,       // a magic number matched
};

struct Codec {
    const char* name;                                    // the type's three letters: "JPG", "PNG", ...
    int (*sniff)(const FileBytes&);                      // a SniffScore
    bool (*measure)(const FileBytes&, ImageInfo&);       // header only: width, height, stored depth
    bool (*decode)(const FileBytes&, const DecodeRequest&, Decoded&);
};

const std::vector<const Codec*>& codecTable();

// A codec's header side alone: claiming a file and measuring it. Measuring needs nothing else,
// so a program that only measures links none of the decoders nor the libraries they bring.
struct CodecHeader {
    const char* name;
    int (*sniff)(const FileBytes&);
    bool (*measure)(const FileBytes&, ImageInfo&);
};

// Every codec's header side, in the order of codecTable().
const std::vector<const CodecHeader*>& headerTable();

// The codec that claims the file best, or nullptr.
const Codec* chooseCodec(const FileBytes& file);

// The size a full-size decode of w x h is reduced to for this request (see
// DecodeRequest::fullUpTo), or an invalid size when it stays whole. (Decode.cpp)
QSize reductionFor(int w, int h, const DecodeRequest& request);

} // namespace vv
