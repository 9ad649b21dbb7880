// vv-bench info without the toolkit: the measuring core alone (engine/measure/MeasureFile.h), so
// the process starts with the C library only and measuring a few files costs little more than
// reading their headers. Its lines are those the engine's measure gives (vv-bench-engine info).

#include "BenchRun.h"
#include "measure/MeasureMany.h"
#include "measure/ModuleFiles.h"

#include <cstdio>
#include <string>

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

#ifdef VV_MEASURE_WITHOUT_MODULE
// The two types only the engine's players measure (GEM, WMF) cannot be loaded into this static
// program: such a file is marked here and measured by vv-bench-engine, as a process of its own.
thread_local bool t_needsEngine = false;

bool markNeedsEngine(const char*, const vv::HeaderBytes&, vv::HeaderInfo&)
{
    t_needsEngine = true;
    return false;
}

// The engine's line for one file: "vv-bench-engine info -- PATH", its first line after the tab.
bench::Result engineLine(const std::string& path)
{
    const std::string tool = vv::executableFolder() + "/vv-bench-engine";
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return bench::failed("no pipe for vv-bench-engine");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::string args[] = {"vv-bench-engine", "info", "--threads", "1", "--", path};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), args[5].data(),
                    nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return bench::failed("vv-bench-engine did not measure it");
    const std::size_t tab = text.find('\t');
    const std::size_t end = text.find('\n', tab);
    if (tab == std::string::npos || end == std::string::npos)
        return bench::failed("vv-bench-engine said nothing");
    const std::string line = text.substr(tab + 1, end - tab - 1);
    return {line.rfind("error: ", 0) != 0, line};
}
#endif

} // namespace

// argv[1] is "info". -1 when the command line is not one of info's (main.cpp then hands it to
// the engine's modes, which print the usage).
int vvBenchInfoMain(int argc, char** argv)
{
    std::optional<bench::Options> parsed = bench::parse(argc, argv);
    if (!parsed || parsed->mode != bench::Mode::Info)
        return -1;
#ifdef VV_MEASURE_WITHOUT_MODULE
    vv::measure::setLateMeasure(markNeedsEngine);
#endif
    // One session for the run: its folders are kept open, and a file named again is measured once.
    vv::measure::MeasureSession session;
    bench::Runner run(std::move(*parsed), [&session](const std::string& path) {
        vv::measure::Error error;
#ifdef VV_MEASURE_WITHOUT_MODULE
        t_needsEngine = false;
#endif
        const vv::HeaderInfo info = session.measure(path.c_str(), &error);
#ifdef VV_MEASURE_WITHOUT_MODULE
        if (!info.isValid() && t_needsEngine)
            return engineLine(path);
#endif
        if (!info.isValid())
            return bench::failed(vv::measure::describe(error));
        char text[96];
        std::snprintf(text, sizeof text, "%dx%d %dbpp %s", info.width, info.height, info.bitsPerPixel, info.type);
        return bench::Result{true, text};
    });
    return run.run();
}
