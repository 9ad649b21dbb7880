#include "MeasureMany.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vv::measure {

namespace {

// Folders kept open per session: a list seldom spans more, and descriptors are a limited
// resource. Names in further folders are looked up by their whole path, as measureFile() does.
constexpr std::size_t kMostFolders = 64;

// Answers are kept in a few maps, each behind its own lock, so workers seldom meet.
constexpr std::size_t kShards = 16;

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    std::array<char, 16> suffix{};

    static Identity of(const struct stat& st, const Suffix& suffix)
    {
        Identity id;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        id.changed = st.st_ctim;
        const std::string_view s = suffix.view();
        std::memcpy(id.suffix.data(), s.data(), s.size());
        return id;
    }

    bool operator==(const Identity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec && suffix == o.suffix;
    }
};

struct IdentityHash {
    std::size_t operator()(const Identity& id) const
    {
        std::size_t h = std::hash<std::uint64_t>()(std::uint64_t(id.inode));
        const auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::uint64_t(id.device));
        mix(std::uint64_t(id.size));
        mix(std::uint64_t(id.modified.tv_nsec));
        mix(std::uint64_t(id.changed.tv_nsec));
        return h;
    }
};

struct Shard {
    std::mutex mutex;
    std::unordered_map<Identity, HeaderInfo, IdentityHash> answers;
};

std::atomic<std::uint64_t> g_nextSession{1};

// Each thread's last few folders, so that names of a few folders, in any order, take no lock.
// The descriptors belong to the session (closed only when it goes), and a session's number is
// never used again, so a stale entry never matches.
struct RecentFolders {
    static constexpr std::size_t kKept = 8;
    struct Folder {
        std::uint64_t session = 0;
        std::string path;
        int fd = -1;
    };
    std::array<Folder, kKept> folders;
    std::size_t nextOut = 0;

    const Folder* find(std::uint64_t session, std::string_view path) const
    {
        for (const Folder& f : folders) {
            if (f.session == session && f.path == path)
                return &f;
        }
        return nullptr;
    }
    void add(std::uint64_t session, std::string_view path, int fd)
    {
        Folder& f = folders[nextOut++ % kKept];
        f.session = session;
        f.path.assign(path);
        f.fd = fd;
    }
};
thread_local RecentFolders t_recentFolders;

// The file name's suffix, as measureFile() takes it for its hint.
Suffix suffixOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? Suffix() : Suffix(name.substr(dot + 1));
}

// How long before a read a file's last change must lie for its answer to be kept: more than
// the coarsest step of any file system's times.
constexpr time_t kSettledSeconds = 2;

bool settledBefore(const struct stat& st, const timespec& now)
{
    const auto before = [&now](const timespec& t) { return t.tv_sec + kSettledSeconds < now.tv_sec; };
    return before(st.st_mtim) && before(st.st_ctim);
}

} // namespace

struct MeasureSession::Impl {
    const std::uint64_t id = g_nextSession.fetch_add(1);
    std::mutex folderMutex;
    std::unordered_map<std::string, int> folders; // -1: could not be opened
    std::array<Shard, kShards> shards;
    std::atomic<std::uint64_t> read{0};
    std::atomic<std::uint64_t> reused{0};

    ~Impl()
    {
        for (const auto& [folder, fd] : folders) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // The descriptor of the folder, or AT_FDCWD when it is not kept (the name is then the path).
    int folderOf(std::string_view folder)
    {
        RecentFolders& recent = t_recentFolders;
        if (const RecentFolders::Folder* f = recent.find(id, folder))
            return f->fd;
        int fd = -1;
        {
            std::lock_guard lock(folderMutex);
            std::string key(folder);
            const auto found = folders.find(key);
            if (found != folders.end()) {
                fd = found->second;
            } else if (folders.size() < kMostFolders) {
                // O_PATH: nothing is read through it, and a folder that may only be searched opens too.
                fd = ::open(key.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                folders.emplace(std::move(key), fd);
            }
        }
        if (fd < 0)
            return AT_FDCWD;
        recent.add(id, folder, fd);
        return fd;
    }

    // Where to look `path` up: a folder's descriptor and the name in it, or AT_FDCWD and the path.
    std::pair<int, const char*> place(const char* path)
    {
        const char* slash = std::strrchr(path, '/');
        // A name that ends in a slash, or one of "." and "..", is left to the whole path.
        if (!slash || slash[1] == '\0' || std::strcmp(slash + 1, ".") == 0 || std::strcmp(slash + 1, "..") == 0)
            return {AT_FDCWD, path};
        const std::string_view folder(path, slash == path ? 1 : std::size_t(slash - path));
        const int fd = folderOf(folder);
        return fd == AT_FDCWD ? std::pair<int, const char*>{AT_FDCWD, path} : std::pair<int, const char*>{fd, slash + 1};
    }

    Shard& shardOf(const Identity& identity) { return shards[IdentityHash()(identity) % kShards]; }
};

MeasureSession::MeasureSession() : d_(std::make_unique<Impl>()) {}

MeasureSession::~MeasureSession() = default;

FileFacts MeasureSession::facts(const char* path)
{
    FileFacts facts;
    if (!path || !*path)
        return facts;
    const auto [dir, name] = d_->place(path);
    struct stat st {};
    if (::fstatat(dir, name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
        facts.regular = true;
        facts.size = std::uint64_t(st.st_size);
    }
    return facts;
}

HeaderInfo MeasureSession::measure(const char* path, Error* error, FileFacts* facts)
{
    if (facts)
        *facts = {};
    if (!path || !*path) {
        fail(error, Error::NotAFile);
        return {};
    }
    const auto [dir, name] = d_->place(path);
    struct stat st {};
    if (::fstatat(dir, name, &st, 0) != 0) {
        fail(error, Error::NotAFile);
        return {};
    }
    if (facts && S_ISREG(st.st_mode)) {
        facts->regular = true;
        facts->size = std::uint64_t(st.st_size);
    }
    const Suffix suffix = suffixOf(path);
    const Identity identity = Identity::of(st, suffix);
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        Shard& shard = d_->shardOf(identity);
        std::lock_guard lock(shard.mutex);
        const auto found = shard.answers.find(identity);
        if (found != shard.answers.end()) {
            d_->reused.fetch_add(1, std::memory_order_relaxed);
            return found->second;
        }
    }
    PlainFile file;
    if (!file.openAt(dir, name, st, error))
        return {};
    d_->read.fetch_add(1, std::memory_order_relaxed);
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    const HeaderInfo info = measureOpenFile(file, path, error);
    // Kept only when the file opened is the one looked up (a file put in its place in between
    // must not answer for the one that was there), and only when its last change lies well
    // before this read: file times move in coarse steps, so a rewrite within the step of the
    // last change could leave every time as it was; a rewrite after this read cannot.
    struct stat opened {};
    if (info.isValid() && settledBefore(st, readAt) && file.stat(&opened) && Identity::of(opened, suffix) == identity) {
        Shard& shard = d_->shardOf(identity);
        std::lock_guard lock(shard.mutex);
        shard.answers.emplace(identity, info);
    }
    return info;
}

std::uint64_t MeasureSession::filesRead() const
{
    return d_->read.load();
}

std::uint64_t MeasureSession::answersReused() const
{
    return d_->reused.load();
}

} // namespace vv::measure
