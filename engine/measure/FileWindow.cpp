#include "FileWindow.h"

#include <algorithm>

namespace vv {

std::size_t FileWindow::copy(std::size_t offset, std::size_t n, uint8_t* out)
{
    if (offset >= size)
        return 0;
    n = std::min(n, size - offset);
    if (n > kPiece) {
        // A long run (a TIFF's strip table): read straight into place.
        return readFully(out, n, offset) ? n : 0;
    }
    const uint8_t* p = at(offset, n);
    if (!p)
        return 0;
    std::memcpy(out, p, n);
    return n;
}

bool FileWindow::fetch(std::size_t offset, std::size_t len)
{
    // A whole piece from the offset on (less at the file's end), so the bytes that follow come
    // along: the next marker, the next directory entry.
    const std::size_t n = std::min(kPiece, size - offset);
    if (n < len || !readFully(piece_, n, offset)) {
        pieceSize_ = 0;
        return false;
    }
    pieceAt_ = offset;
    pieceSize_ = n;
    return true;
}

bool FileWindow::readFully(uint8_t* out, std::size_t n, std::size_t offset)
{
    std::size_t done = 0;
    while (done < n) {
        const long got = readAt_(out + done, n - done, offset + done);
        if (got <= 0) {
            failed_ = true; // a read error, or the file got shorter since it was opened
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

} // namespace vv
