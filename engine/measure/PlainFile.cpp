/*
 * Opens regular files and reads them with pread, recording why any step failed in an optional
 * Error. open checks the path with stat, then hands over to openAt, which opens the file and takes
 * its size from that same stat. readAt retries reads that a signal interrupts. read loops over
 * readAt until all n bytes have arrived. Because the size is fixed when the file is opened, a file
 * shortened afterwards shows up in read as Changed.
 */
#include "PlainFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vv::measure {

void fail(Error* error, Error::Kind kind, int errnoValue, const char* type)
{
    if (error)
        *error = Error{kind, errnoValue, type};
}

PlainFile::~PlainFile()
{
    // fd_ stays -1 until an open succeeds, so an object that was never opened closes nothing.
    if (fd_ >= 0)
        ::close(fd_);
}

bool PlainFile::open(const char* path, Error* error)
{
    struct stat st {};
    // Checked before opening: opening a pipe or a device may block or have side effects.
    // (Should the path change in between, O_NONBLOCK keeps a pipe from blocking, and a read
    // that comes up short fails.)
    if (!path || !*path || ::stat(path, &st) != 0) {
        fail(error, Error::NotAFile);
        return false;
    }
    return openAt(AT_FDCWD, path, st, error);
}

bool PlainFile::openAt(int dir, const char* name, const struct stat& st, Error* error)
{
    // The type comes from the caller's stat, so a pipe or device is refused before it is opened.
    if (!S_ISREG(st.st_mode)) {
        fail(error, Error::NotAFile);
        return false;
    }
    do {
        // O_NONBLOCK and O_NOCTTY keep a path that was swapped after the stat from blocking or
        // taking a terminal. A signal that interrupts the open retries it.
        fd_ = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        fail(error, Error::ReadError, errno);
        return false;
    }
    // The empty check comes after opening, so fd_ is left open here and the destructor closes it.
    if (st.st_size <= 0) {
        fail(error, Error::EmptyFile);
        return false;
    }
    size_ = std::size_t(st.st_size);
    return true;
}

bool PlainFile::stat(struct stat* st) const
{
    return fd_ >= 0 && ::fstat(fd_, st) == 0;
}

long PlainFile::readAt(uint8_t* out, std::size_t n, std::size_t offset) const
{
    for (;;) {
        // pread does not move the file offset, so reads at different offsets stay independent.
        // Only EINTR is retried; any other error returns -1.
        const ssize_t got = ::pread(fd_, out, n, off_t(offset));
        if (got >= 0 || errno != EINTR)
            return long(got);
    }
}

bool PlainFile::read(uint8_t* out, std::size_t n, std::size_t offset, Error* error) const
{
    std::size_t done = 0;
    while (done < n) {
        const long got = readAt(out + done, n - done, offset + done);
        // A count of 0 means the file ended before n bytes, so it is reported as Changed rather
        // than as a read error.
        if (got <= 0) {
            if (got < 0)
                fail(error, Error::ReadError, errno);
            else
                fail(error, Error::Changed);
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

} // namespace vv::measure
