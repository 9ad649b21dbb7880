/*
 * Finds and opens modules that are built separately. modulePathsFor lists the candidate paths,
 * working from the executable's folder as the kernel reports it. openModuleEntry opens one
 * candidate and looks up its entry function. An executable inside the build tree gets only the
 * module built with it. Any other gets the copy beside it, then the installed one, in that order,
 * for the caller to try in turn. With VV_MEASURE_WITHOUT_MODULE defined, a module file that exists
 * is never opened: the call warns and returns null.
 */
#include "ModuleFiles.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#ifndef VV_MEASURE_WITHOUT_MODULE
#include <dlfcn.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

namespace vv {

namespace {

// "/a/b/../c/./d" -> "/a/c/d", as the toolkit cleans a path.
std::string cleanPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    // An absolute path drops any ".." that would climb above the root, while a relative path keeps
    // leading ".." parts.
    const bool absolute = !path.empty() && path.front() == '/';
    std::size_t at = 0;
    // The bound is `<=` so that the text after the last slash, or the whole string when there is
    // no slash, is still taken as a part. For example, "a/../../b" gives "a", then pops it, pushes
    // "..", and gives "../b".
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '/';
        out += parts[i];
    }
    // When nothing remains, a relative path gives "." ("a/.." -> "."). An absolute path keeps its
    // "/".
    return out.empty() ? "." : out;
}

std::string canonical(std::string_view path)
{
    char buffer[PATH_MAX];
    const std::string p(path);
    // Symbolic links are resolved too. The result is empty on any failure, such as a missing path,
    // and modulePathsFor then never treats the executable as part of the build tree.
    return realpath(p.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool isFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string executableFolder()
{
    char buffer[4096];
    // readlink writes no terminator, so only the returned count of bytes is used.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    const std::string exe(buffer, std::size_t(n));
    const std::size_t slash = exe.rfind('/');
    // "/prog" gives "/", and a name without any slash gives empty.
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::vector<std::string> modulePathsFor(std::string_view buildRoot, std::string_view buildPath,
                                        std::string_view fileName, std::string_view installDir)
{
    const std::string exeDir = executableFolder();
    if (exeDir.empty())
        return {};
    const std::string root = canonical(buildRoot);
    // The root is canonicalised to compare with the kernel's resolved path. Matching on root + '/'
    // keeps "/src/build2" from counting as inside "/src/build".
    if (!root.empty() && (exeDir == root || exeDir.compare(0, root.size() + 1, root + '/') == 0))
        return buildPath.empty() ? std::vector<std::string>() : std::vector<std::string>{std::string(buildPath)};
    std::string beside = exeDir + '/';
    beside += fileName;
    std::string installed = exeDir + '/';
    installed += installDir;
    installed += '/';
    installed += fileName;
    // Only the installed path is cleaned. For example, folder "/opt/vv/bin" with installDir
    // "../lib" gives "/opt/vv/lib/<fileName>".
    return {beside, cleanPath(installed)};
}

void* openModuleEntry(const std::string& path, const char* entryName, const char* tag)
{
    // A missing candidate returns null without a warning, so the caller can move on to the next
    // path quietly.
    if (!isFile(path))
        return nullptr;
#ifdef VV_MEASURE_WITHOUT_MODULE
    // A static program cannot load a module safely (it would bring a second C library).
    (void)entryName;
    std::fprintf(stderr, "%s: this program opens no modules\n", tag);
    return nullptr;
#else
    // RTLD_NOW resolves every symbol now, so a missing dependency fails here and dlerror names it.
    // RTLD_LOCAL keeps the module's symbols out of modules opened later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s: %s\n", tag, dlerror());
        return nullptr;
    }
    return dlsym(handle, entryName);
#endif
}

} // namespace vv
