#pragma once
// A regular file opened for plain reads: what measuring and decoding both read pictures through.
// Pictures are never mapped: another program may shorten a file while it is read, and a read past
// the end of a mapping ends the process, where a plain read just comes up short.

#include <cstddef>
#include <cstdint>

struct stat;

namespace vv::measure {

// Why a file could not be measured or read.
struct Error {
    enum Kind {
        None,
        NotAFile,      // missing, a folder, a pipe, a device
        EmptyFile,
        ReadError,     // errnoValue says why
        Changed,       // the file got shorter while it was read
        UnknownType,
        Damaged,       // a header of `type` that does not check out
        OutOfMemory,
    };
    Kind kind = None;
    int errnoValue = 0;
    const char* type = nullptr;
};

// Sets *error (if given).
void fail(Error* error, Error::Kind kind, int errnoValue = 0, const char* type = nullptr);

class PlainFile {
public:
    PlainFile() = default;
    ~PlainFile();
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    // Opens a regular, non-empty file; anything else fails with the reason.
    bool open(const char* path, Error* error);
    // The same for `name` in the folder open as `dir` (or AT_FDCWD), which `st` (its stat, taken
    // just before) found a regular file: the file is looked up once more, not the whole path.
    bool openAt(int dir, const char* name, const struct stat& st, Error* error);

    std::size_t size() const { return size_; }
    // The open file's stat.
    bool stat(struct stat* st) const;

    // Up to n bytes at offset; the count read, or -1 with errno set.
    long readAt(uint8_t* out, std::size_t n, std::size_t offset) const;

    // Exactly n bytes at offset, or false with the reason (a read error, or the file got shorter
    // since it was opened).
    bool read(uint8_t* out, std::size_t n, std::size_t offset, Error* error) const;

private:
    int fd_ = -1;
    std::size_t size_ = 0;
};

} // namespace vv::measure
