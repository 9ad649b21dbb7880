// vv-bench info without the toolkit: the measuring core alone (engine/measure/MeasureFile.h), so
// the process starts with the C library only and measuring a few files costs little more than
// reading their headers. Its lines are those the engine's measure gives (vv-bench-engine info).

#include "BenchRun.h"
#include "EngineMeasure.h"
#include "measure/MeasureMany.h"

#include <cstdio>
#include <string>

// argv[1] is "info". -1 when the command line is not one of info's (main.cpp then hands it to
// the engine's modes, which print the usage).
int vvBenchInfoMain(int argc, char** argv)
{
    std::optional<bench::Options> parsed = bench::parse(argc, argv);
    if (!parsed || parsed->mode != bench::Mode::Info)
        return -1;
    bench::markFilesForEngine();
    // One session for the run: its folders are kept open, and a file named again is measured once.
    vv::measure::MeasureSession session;
    bench::Runner run(std::move(*parsed), [&session](const std::string& path) {
        vv::measure::Error error;
        bench::clearMark();
        const vv::HeaderInfo info = session.measure(path.c_str(), &error);
        if (!info.isValid() && bench::markedForEngine())
            return bench::engineLine(path);
        if (!info.isValid())
            return bench::failed(vv::measure::describe(error));
        char text[96];
        std::snprintf(text, sizeof text, "%dx%d %dbpp %s", info.width, info.height, info.bitsPerPixel, info.type);
        return bench::Result{true, text};
    });
    return run.run();
}
