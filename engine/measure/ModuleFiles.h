#pragma once
// Parts of the program built as modules of their own and opened on first use (the rest of the
// engine for the measuring core, GraphicsMagick's decoders, the web engine's views), so start-up
// does not load the libraries they bring. Plain C++: the measuring core finds its module here.

#include <string>
#include <string_view>
#include <vector>

namespace vv {

// Where a module may be: an executable of the build tree (under buildRoot) takes the module built
// with it (buildPath); any other takes the one beside it, then the one installed with it
// (installDir, relative to the executable's folder).
std::vector<std::string> modulePathsFor(std::string_view buildRoot, std::string_view buildPath,
                                        std::string_view fileName, std::string_view installDir);

// Opens the module file (never closed: what it starts lives until the process ends) and returns
// its entry function, or null with a warning under `tag` on the standard error.
void* openModuleEntry(const std::string& path, const char* entryName, const char* tag);

// This executable's folder, from the kernel (argv[0] may be a bare name found on the PATH);
// empty when the kernel does not say.
std::string executableFolder();

} // namespace vv
