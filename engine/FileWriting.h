#pragma once
// The system calls under the program's one write helper (AtomicFile.h), in plain C++ so that a
// program without the toolkit (the static vv-bench, the statistics core) writes its files through
// the very same routines: a whole file written beside its target and renamed over it, and the
// report appends taken back to the last whole record. Errors are the system's error numbers.
#include <cstddef>
#include <string>

namespace vv::writing {

// The system's words for an error number ("No space left on device").
std::string errorWords(int error);

// All of the bytes to fd, through short writes and interruptions: 0, or the error number.
int writeAll(int fd, const char* data, std::size_t size);

// A file written whole beside its target and renamed over it on commit. A target that is a link
// is replaced where the link points; an existing target's permissions are kept.
class AtomicWrite {
public:
    AtomicWrite() = default;
    // Not committed: the temporary file goes.
    ~AtomicWrite();
    AtomicWrite(const AtomicWrite&) = delete;
    AtomicWrite& operator=(const AtomicWrite&) = delete;

    // Creates the temporary file beside `path`: 0 or the error number.
    int open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    int write(const char* data, std::size_t size);
    // Syncs, closes and renames over the target: 0 or the error number (the temporary file is
    // gone either way).
    int commit();
    // Drops the temporary file.
    void cancel();

private:
    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

// The whole file in one step: 0 or the error number; on failure the target is as it was and
// nothing is left beside it.
int saveWhole(const std::string& path, const char* data, std::size_t size);

// Whole records appended straight to an existing file; a record that cannot be written whole is
// taken back, so the file still ends with the last whole record.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // 0 or the error number.
    int open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // 0 or the error number; EBADF when the file is not open.
    int append(const char* data, std::size_t size);
    void close();

private:
    int fd_ = -1;
    long long length_ = 0; // the file's length after the last whole record
};

} // namespace vv::writing
