// libFuzzer target: our own TIFF directory reader against libtiff's. Its input is a file's bytes.
//
// Whatever libtiff opens, our reader must measure alike (width, length, stored depth): the
// codec's measure is our reader, its decode is libtiff, and the two must agree. Our reader may
// accept a file libtiff refuses (it is the more lenient where the verdict depends on compressed
// data). Read from memory and read in small pieces from a file, it must give one answer.

#include "Codec.h"
#include "codecs/CodecList.h"
#include "measure/FileWindow.h"
#include "measure/TiffHeader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* what, const vv::HeaderInfo& ours, const vv::ImageInfo& theirs)
{
    std::fprintf(stderr, "tiff reader disagrees: %s (ours %dx%dx%d, libtiff %dx%dx%d)\n", what, ours.width, ours.height,
                 ours.bitsPerPixel, theirs.width, theirs.height, theirs.bitsPerPixel);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    vv::FileBytes bytes;
    bytes.data = data;
    bytes.size = size;

    vv::ImageInfo theirs;
    const bool theyRead = vv::measureTiffWithLibrary(bytes, theirs);
    vv::HeaderInfo ours;
    const bool weRead = vv::tiff::readTiffInfo(bytes, ours) && ours.isValid();
    if (theyRead && !weRead)
        fail("libtiff reads a file we refuse", ours, theirs);
    if (theyRead && (ours.width != theirs.width || ours.height != theirs.height || ours.bitsPerPixel != theirs.bitsPerPixel))
        fail("the sizes differ", ours, theirs);

    // The same bytes read in pieces, the first 64 of them read at once.
    vv::FileWindow window(data, std::min<size_t>(size, 64), size, [&](uint8_t* out, std::size_t n, std::size_t at) -> long {
        if (at >= size)
            return 0;
        const std::size_t got = std::min(n, size - at);
        std::memcpy(out, data + at, got);
        return long(got);
    });
    vv::HeaderInfo inPieces;
    const bool readInPieces = vv::tiff::readTiffInfo(window, inPieces) && inPieces.isValid();
    if (readInPieces != weRead || inPieces.width != ours.width || inPieces.height != ours.height
        || inPieces.bitsPerPixel != ours.bitsPerPixel)
        fail("read in pieces, the file measures otherwise", inPieces, theirs);
    return 0;
}
