// The rest of the engine as a module of its own, for a program that links only the measuring
// core (vv-bench info): the core opens it on the first file only a codec's player can measure (a
// GEM metafile, a WMF), so such a program starts without the toolkit and loads it only then.

#include "Codec.h"
#include "Decode.h"
#include "measure/MeasureFile.h"
#include "measure/ModuleFiles.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

bool measureInModule(const char* type, const vv::HeaderBytes* bytes, vv::HeaderInfo* info)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // GraphicsMagick wants the program's path; the kernel knows it.
        static const std::string program = vv::executableFolder() + "/vv";
        vv::initialiseCodecs(program.c_str());
    });
    for (const vv::Codec* codec : vv::codecTable()) {
        if (std::strcmp(codec->name, type) != 0)
            continue;
        vv::FileBytes file;
        static_cast<vv::HeaderBytes&>(file) = *bytes;
        vv::ImageInfo measured;
        if (!codec->measure(file, measured))
            return false;
        info->width = measured.width;
        info->height = measured.height;
        info->bitsPerPixel = measured.bitsPerPixel;
        return true;
    }
    return false;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const vv::measure::EngineModuleApi* vv_engine_module_api()
{
    static const vv::measure::EngineModuleApi api = {sizeof(vv::measure::EngineModuleApi), measureInModule};
    return &api;
}
