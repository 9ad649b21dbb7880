#include "MeasureFile.h"

#include "FileWindow.h"
#include "HeaderReaders.h"
#include "ModuleFiles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>


namespace vv::measure {

namespace {

// How much of a file measuring reads first: one page holds the header of most files.
constexpr std::size_t kFirstRead = 4096;

// Files measured whole are read into the thread's buffer, kept for its next file up to this size.
constexpr std::size_t kKeptBuffer = std::size_t(4) << 20;

struct WholeBuffer {
    std::unique_ptr<uint8_t[]> data;
    std::size_t capacity = 0;
};
thread_local WholeBuffer t_wholeBuffer;

// ---- the rest of the engine ---------------------------------------------------------------

std::atomic<LateMeasure> g_lateMeasure{nullptr};

#ifndef VV_MEASURE_WITHOUT_MODULE
const EngineModuleApi* engineModule()
{
    static std::once_flag once;
    static const EngineModuleApi* api = nullptr;
    std::call_once(once, [] {
        for (const std::string& path : modulePathsFor(VV_BUILD_ROOT, VV_ENGINE_MODULE_BUILD_PATH, VV_ENGINE_MODULE_FILE_NAME,
                                                      VV_ENGINE_MODULE_INSTALL_DIR)) {
            void* entry = openModuleEntry(path, VV_ENGINE_MODULE_ENTRY_NAME, "vv_engine_module");
            if (!entry)
                continue;
            const EngineModuleApi* candidate = reinterpret_cast<const EngineModuleApi* (*)()>(entry)();
            if (candidate && candidate->size == sizeof(EngineModuleApi)) {
                api = candidate;
                return;
            }
            std::fprintf(stderr, "vv_engine_module: %s is of another build\n", path.c_str());
        }
        std::fprintf(stderr, "vv_engine_module: module not found; GEM metafiles and WMF files will not measure\n");
    });
    return api;
}
#endif

bool measureLate(const HeaderReader& reader, const HeaderBytes& bytes, HeaderInfo& info)
{
    if (const LateMeasure measure = g_lateMeasure.load())
        return measure(reader.name, bytes, info);
#ifdef VV_MEASURE_WITHOUT_MODULE
    // Built to open no module (a static program): it hands these over itself, through
    // setLateMeasure().
    return false;
#else
    const EngineModuleApi* module = engineModule();
    return module && module->measure(reader.name, &bytes, &info);
#endif
}

// ---- measuring ----------------------------------------------------------------------------

HeaderInfo measureOne(const HeaderBytes& bytes, Error* error)
{
    const HeaderReader* reader = chooseReader(bytes);
    if (!reader) {
        fail(error, Error::UnknownType);
        return {};
    }
    HeaderInfo info;
    const bool ok = reader->measure ? reader->measure(bytes, info) : measureLate(*reader, bytes, info);
    if (!ok || !info.isValid()) {
        fail(error, Error::Damaged, 0, reader->name);
        return {};
    }
    info.type = reader->name;
    return info;
}

// The whole file in the thread's buffer.
const uint8_t* readWhole(const PlainFile& file, Error* error)
{
    WholeBuffer& buffer = t_wholeBuffer;
    if (file.size() > buffer.capacity) {
        WholeBuffer grown{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[file.size()]), file.size()};
        if (!grown.data) {
            fail(error, Error::OutOfMemory);
            return nullptr;
        }
        buffer = std::move(grown);
    }
    if (!file.read(buffer.data.get(), file.size(), 0, error))
        return nullptr;
    return buffer.data.get();
}

// Lets a large buffer go once the file is measured.
struct WholeBufferTrim {
    ~WholeBufferTrim()
    {
        if (t_wholeBuffer.capacity > kKeptBuffer)
            t_wholeBuffer = {};
    }
};

// The file name's suffix, as a hint: what follows its last full stop.
std::string_view suffixOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

} // namespace

std::string describe(const Error& error)
{
    switch (error.kind) {
    case Error::None: return {};
    case Error::NotAFile: return "not a file";
    case Error::EmptyFile: return "empty file";
    case Error::ReadError: return std::strerror(error.errnoValue);
    case Error::Changed: return "the file changed while it was read";
    case Error::UnknownType: return "unknown file type";
    case Error::Damaged: return std::string("damaged ") + (error.type ? error.type : "") + " header";
    case Error::OutOfMemory: return "out of memory";
    }
    return {};
}

void setLateMeasure(LateMeasure measure)
{
    g_lateMeasure.store(measure);
}

HeaderInfo measureFile(const char* path, Error* error)
{
    PlainFile file;
    if (!file.open(path, error))
        return {};
    return measureOpenFile(file, path, error);
}

HeaderInfo measureOpenFile(const PlainFile& file, std::string_view path, Error* error)
{
    uint8_t start[kFirstRead];
    const std::size_t startSize = std::min(kFirstRead, file.size());
    if (!file.read(start, startSize, 0, error))
        return {};
    HeaderBytes bytes{start, startSize, {}};
    WholeBufferTrim trim;
    if (startSize < file.size()) {
        // Most files are claimed and measured from their first bytes, or from the pieces their
        // header reader asks for; the rest, and any file whose header reaches further, get the
        // whole file, as a small file does.
        if (const HeaderReader* reader = signatureReader(bytes)) {
            HeaderInfo info;
            if (reader->measureIn) {
                FileWindow window(start, startSize, file.size(), [&file](uint8_t* out, std::size_t n, std::size_t at) {
                    return file.readAt(out, n, at);
                });
                const bool ok = reader->measureIn(window, info) && info.isValid();
                if (window.failed()) {
                    fail(error, Error::Changed);
                    return {};
                }
                if (!ok) {
                    fail(error, Error::Damaged, 0, reader->name);
                    return {};
                }
                info.type = reader->name;
                return info;
            }
            if (reader->startDecides && reader->measure && reader->measure(bytes, info) && info.isValid()) {
                info.type = reader->name;
                return info;
            }
        }
        const uint8_t* whole = readWhole(file, error);
        if (!whole)
            return {};
        bytes.data = whole;
        bytes.size = file.size();
    }
    bytes.suffix = suffixOf(path);
    return measureOne(bytes, error);
}

HeaderInfo measureBytes(const uint8_t* data, std::size_t size, std::string_view suffix, Error* error)
{
    if (!data || size == 0) {
        fail(error, Error::EmptyFile);
        return {};
    }
    return measureOne(HeaderBytes{data, size, Suffix(suffix)}, error);
}

} // namespace vv::measure
