/*
 * Measures, in a separate vv-bench-engine process, the files that the static measuring core marks
 * as beyond it. A late-measure hook sets a thread-local flag for the file being measured. Callers
 * clear the flag before each file and check it after, then call engineLine for a marked file.
 */
#include "EngineMeasure.h"

#include "measure/MeasureFile.h"
#include "measure/ModuleFiles.h"

#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

// Thread-local, so each worker's mark concerns only the file it is measuring.
thread_local bool t_needsEngine = false;

[[maybe_unused]] bool markNeedsEngine(const char*, const vv::HeaderBytes&, vv::HeaderInfo&)
{
    t_needsEngine = true;
    return false;
}

} // namespace

void markFilesForEngine()
{
#ifdef VV_MEASURE_WITHOUT_MODULE
    vv::measure::setLateMeasure(markNeedsEngine);
#endif
}

void clearMark()
{
    t_needsEngine = false;
}

bool markedForEngine()
{
    return t_needsEngine;
}

Result engineLine(const std::string& path)
{
    const std::string tool = vv::executableFolder() + "/vv-bench-engine";
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the child, except the write end copied onto its
    // stdout.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return failed("no pipe for vv-bench-engine");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // "--" makes a path that starts with "--" count as a file, not an option.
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
    // A failed spawn or an abnormal or nonzero exit gives a failed line.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed("vv-bench-engine did not measure it");
    const std::size_t tab = text.find('\t');
    const std::size_t end = text.find('\n', tab);
    if (tab == std::string::npos || end == std::string::npos)
        return failed("vv-bench-engine said nothing");
    const std::string line = text.substr(tab + 1, end - tab - 1);
    // The text between the first tab and the next newline; the result counts as ok unless that
    // text starts with "error: ".
    return {line.rfind("error: ", 0) != 0, line};
}

} // namespace bench
