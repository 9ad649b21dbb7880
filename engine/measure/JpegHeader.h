#pragma once
// A JPEG's header: the frame header's size, components and precision, and the EXIF orientation,
// found by walking the markers up to the first scan. The decoder reads the same walk.

#include "HeaderBytes.h"

namespace vv {

class FileWindow;

namespace jpeg {

struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
    int orientation = 1;
};

// Orientations 5 to 8 turn the picture a quarter: its sides swap.
inline bool swapsSides(int orientation)
{
    return orientation >= 5;
}

// Where the walk to the first scan stopped: the scan's own header, or the data's end.
struct HeaderWalk {
    std::size_t scan = 0;  // the offset of the first scan's header (its length field)
    bool ranOut = false;   // the data ended before the first scan
};

// Walks the markers up to the first scan. Fails when a length runs past the data, when the frame
// header is missing, repeated or impossible, or when the data ends first. Over the bytes in
// memory or over a file read in pieces: the same walk either way.
bool readJpegHeader(const HeaderBytes& f, JpegHeader& h, HeaderWalk* walk = nullptr);
bool readJpegHeader(FileWindow& f, JpegHeader& h);

// The most bytes a decode can read (HeaderReader::readBound).
std::size_t readBound(const HeaderBytes& start);

} // namespace jpeg
} // namespace vv
