#pragma once
// The measuring core: a picture file's stored size and depth from its header, without decoding
// any pixel and without the toolkit. A folder of thousands of files is measured at a time (the
// statistics scan, the directory dialog's preview, vv-bench info), so each file costs what its
// header needs: one small read from its start, and for a JPEG or a TIFF whose header lies further
// on, a read or two of a few kilobytes where it lies. The engine's measureFile() is this core with
// the toolkit's strings around it; a program that only measures links this alone.
//
// Two types are measured by playing them: a GEM metafile without an extent in its header (its
// drawing's bounds, as the toolkit's painter finds them) and a WMF (GraphicsMagick's renderer).
// Those go to the rest of the engine: in a program that links it, the engine hands itself over
// (setLateMeasure); in one that does not, the core loads the engine as a module on the first
// such file (libvv_engine_module.so, found as GraphicsMagick's module is).

#include "HeaderBytes.h"
#include "PlainFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vv::measure {

// The reason in words, as the engine reports it.
std::string describe(const Error& error);

// Reads the header only. On failure the result is invalid and *error (if given) says why.
HeaderInfo measureFile(const char* path, Error* error = nullptr);
// The same over a file opened already; `path` gives the suffix hint.
HeaderInfo measureOpenFile(const PlainFile& file, std::string_view path, Error* error = nullptr);
// The same over bytes already in memory; suffix is only a hint ("pcx", ".PCX").
HeaderInfo measureBytes(const uint8_t* data, std::size_t size, std::string_view suffix, Error* error = nullptr);

// The measure of the types only the rest of the engine can play (see above): `type` is the
// reader's name ("GEM", "WMF"), `bytes` the whole file.
using LateMeasure = bool (*)(const char* type, const HeaderBytes& bytes, HeaderInfo& info);
// Set by the engine when it is linked in; before any thread measures.
void setLateMeasure(LateMeasure measure);

// The engine module's interface (EngineModule.cpp), checked by its size.
struct EngineModuleApi {
    std::size_t size;
    bool (*measure)(const char* type, const HeaderBytes* bytes, HeaderInfo* info);
};

} // namespace vv::measure

// The name of the engine module's entry function, which returns its EngineModuleApi.
#define VV_ENGINE_MODULE_ENTRY_NAME "vv_engine_module_api"
