#pragma once
// A file read in small pieces, for the header readers that jump through a file: a JPEG's marker
// segments up to its frame header, a TIFF's directory wherever the file keeps it (a writer may put
// it at the end). Each piece is read when first asked for, so measuring such a file costs a read
// or two of a few kilobytes instead of the whole file. It offers the accessors of HeaderBytes, over
// the whole file's length, so one reader serves both, and both give the same answer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace vv {

class FileWindow {
public:
    // Reads up to n bytes at offset into out; the count read, or -1 on an error.
    using ReadAt = std::function<long(uint8_t* out, std::size_t n, std::size_t offset)>;

    // `start` holds the file's first bytes (already read); `size` is the whole file's length.
    FileWindow(const uint8_t* start, std::size_t startSize, std::size_t size, ReadAt readAt)
        : size(size), start_(start), startSize_(startSize < size ? startSize : size), readAt_(std::move(readAt))
    {
    }
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    const std::size_t size;

    bool has(std::size_t offset, std::size_t len) const { return offset <= size && len <= size - offset; }
    // A piece that could not be read (a read error, or the file got shorter): the reader's answer
    // is then not the file's.
    bool failed() const { return failed_; }

    // The bytes [offset, offset + len), or null when they lie outside the file or cannot be read.
    // Valid until the next call. len is at most kPiece.
    const uint8_t* at(std::size_t offset, std::size_t len)
    {
        if (!has(offset, len) || len > kPiece)
            return nullptr;
        if (offset + len <= startSize_)
            return start_ + offset;
        if (offset >= pieceAt_ && offset + len <= pieceAt_ + pieceSize_)
            return piece_ + (offset - pieceAt_);
        return fetch(offset, len) ? piece_ + (offset - pieceAt_) : nullptr;
    }

    uint8_t u8(std::size_t o) { const uint8_t* p = at(o, 1); return p ? p[0] : 0; }
    uint16_t le16(std::size_t o) { const uint8_t* p = at(o, 2); return p ? uint16_t(p[0] | p[1] << 8) : 0; }
    uint16_t be16(std::size_t o) { const uint8_t* p = at(o, 2); return p ? uint16_t(p[0] << 8 | p[1]) : 0; }
    uint32_t le32(std::size_t o)
    {
        const uint8_t* p = at(o, 4);
        return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
    }
    uint32_t be32(std::size_t o)
    {
        const uint8_t* p = at(o, 4);
        return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]) : 0;
    }
    uint64_t le64(std::size_t o)
    {
        const uint8_t* p = at(o, 8);
        uint64_t v = 0;
        for (int i = 7; p && i >= 0; --i)
            v = v << 8 | p[i];
        return v;
    }
    uint64_t be64(std::size_t o)
    {
        const uint8_t* p = at(o, 8);
        uint64_t v = 0;
        for (int i = 0; p && i < 8; ++i)
            v = v << 8 | p[i];
        return v;
    }
    bool startsWith(const char* magic, std::size_t len, std::size_t offset = 0)
    {
        const uint8_t* p = at(offset, len);
        return p && std::memcmp(p, magic, len) == 0;
    }

    // Copies up to n bytes at offset (fewer at the file's end); the count copied. Large runs are
    // read straight into `out`.
    std::size_t copy(std::size_t offset, std::size_t n, uint8_t* out);

    static constexpr std::size_t kPiece = 4096;

private:
    bool fetch(std::size_t offset, std::size_t len);
    bool readFully(uint8_t* out, std::size_t n, std::size_t offset);

    const uint8_t* start_;
    std::size_t startSize_;
    ReadAt readAt_;
    uint8_t piece_[kPiece];
    std::size_t pieceAt_ = 0;
    std::size_t pieceSize_ = 0;
    bool failed_ = false;
};

} // namespace vv
