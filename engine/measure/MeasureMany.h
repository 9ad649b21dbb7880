#pragma once
// Measuring a long list of names at once: a folder's files, the statistics scan's display list,
// vv-bench info. Such a list names files of a few folders, often the same file more than once,
// and the cost of measuring one small file is mostly the system's: looking its path up, opening,
// closing. A session keeps each folder it meets open, so a file is looked up by its name alone,
// and keeps every answer by the file's identity, so that a file named again is measured once.
// An answer is reused only while the file's device, inode, size, modification and change times
// and its suffix (a hint for the types without a signature) all match: a rewrite or a rename
// over it changes one of them, and the answer is then read afresh. A file changed in the last
// seconds before it was read is read afresh every time (its times might not move on a rewrite).

#include "MeasureFile.h"

#include <cstdint>
#include <memory>

namespace vv::measure {

// What the session's look-up of a name found, besides the measure.
struct FileFacts {
    bool regular = false;     // a regular file (links followed)
    std::uint64_t size = 0;   // its length in bytes, when regular
};

class MeasureSession {
public:
    MeasureSession();
    ~MeasureSession();
    MeasureSession(const MeasureSession&) = delete;
    MeasureSession& operator=(const MeasureSession&) = delete;

    // As measureFile(), with the same answers and reasons; *facts (if given) is filled even when
    // the file cannot be measured. Safe from several threads at once.
    HeaderInfo measure(const char* path, Error* error = nullptr, FileFacts* facts = nullptr);
    // The facts alone, without reading the file.
    FileFacts facts(const char* path);

    // How many files were read, and how many names were answered from an earlier read.
    std::uint64_t filesRead() const;
    std::uint64_t answersReused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace vv::measure
