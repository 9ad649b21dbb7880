#include "FileWriting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vv::writing {

namespace {

// strerror_r comes in two forms; either way the words end up in one of these.
[[maybe_unused]] const char* wordsOf(int, const char* buffer)
{
    return buffer;
}
[[maybe_unused]] const char* wordsOf(const char* words, const char*)
{
    return words;
}

int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Where a write to `path` lands: through links (a link to a file not yet there too) to the file
// they name, so the link stays a link; the path itself when the links go round in a circle.
std::string finalPath(const std::string& path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string target(std::size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n <= 0 || std::size_t(n) >= target.size())
            return path;
        target.resize(std::size_t(n));
        if (target[0] != '/') {
            const std::size_t slash = at.rfind('/');
            target = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
        }
        at = std::move(target);
    }
    return path;
}

} // namespace

std::string errorWords(int error)
{
    char buffer[256] = {};
    return wordsOf(strerror_r(error, buffer, sizeof buffer), buffer);
}

int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // A write of more than 2 GB is cut short by the kernel anyway.
        const ssize_t n = ::write(fd, data, std::min<std::size_t>(size, std::size_t(1) << 30));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // no progress and no error: nothing more will go in
        data += n;
        size -= std::size_t(n);
    }
    return 0;
}

// ---- AtomicWrite -------------------------------------------------------------------------------

AtomicWrite::~AtomicWrite()
{
    cancel();
}

int AtomicWrite::open(const std::string& path)
{
    cancel();
    target_ = finalPath(path);
    // A file the user made read-only is not replaced behind their back, nor a folder by a file.
    if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
        return errno;
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return EISDIR;
    // A name of our own beside the target; another writer's name is never taken over (O_EXCL).
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.new", long(::getpid()), counter.fetch_add(1));
        temporary_ = target_ + suffix;
        // 0666 less the umask, as any new file of the program.
        fd_ = openRetrying(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0)
            break;
        const int error = errno;
        if (error != EEXIST || attempt >= 100) {
            temporary_.clear();
            return error;
        }
    }
    // A file replaced keeps who may read and write it.
    if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        (void)::fchmod(fd_, existing.st_mode & 07777);
    return 0;
}

int AtomicWrite::write(const char* data, std::size_t size)
{
    if (fd_ < 0)
        return EBADF;
    return writeAll(fd_, data, size);
}

int AtomicWrite::commit()
{
    if (fd_ < 0)
        return EBADF;
    // A file system that reserves blocks late says it is full here, not at the write.
    int error = 0;
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP) // cannot be synced at all (some FUSE mounts)
        error = errno;
    if (::close(fd_) != 0 && !error && errno != EINTR)
        error = errno;
    fd_ = -1;
    if (!error && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary_.c_str());
    temporary_.clear();
    return error;
}

void AtomicWrite::cancel()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

int saveWhole(const std::string& path, const char* data, std::size_t size)
{
    AtomicWrite file;
    int error = file.open(path);
    if (!error)
        error = file.write(data, size);
    if (!error)
        error = file.commit();
    return error;
}

// ---- AppendFile --------------------------------------------------------------------------------

AppendFile::~AppendFile()
{
    close();
}

int AppendFile::open(const std::string& path)
{
    close();
    fd_ = openRetrying(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd_ < 0)
        return errno;
    // The length is kept from here on, so an append costs one write: the statistics scan appends
    // two records a file to lists of thousands.
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        close();
        return error;
    }
    length_ = st.st_size;
    return 0;
}

int AppendFile::append(const char* data, std::size_t size)
{
    if (fd_ < 0)
        return EBADF;
    if (const int error = writeAll(fd_, data, size)) {
        // Whatever part of the record went in is taken back; the reason is the write's.
        while (::ftruncate(fd_, off_t(length_)) != 0 && errno == EINTR) {
        }
        return error;
    }
    length_ += static_cast<long long>(size);
    return 0;
}

void AppendFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace vv::writing
