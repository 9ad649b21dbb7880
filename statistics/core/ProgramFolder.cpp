#include "ProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace vv::stats {

namespace {

// Every missing folder on the way, as a recursive mkdir.
void makePath(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
                return;
        }
    }
}

} // namespace

std::string programFolderPath()
{
    // As the toolkit finds the user's data folder: the variable when set, else under HOME.
    std::string dir;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        dir = data;
    } else {
        // The home folder's path cleaned of doubled and trailing slashes, as the toolkit takes it.
        const char* home = std::getenv("HOME");
        for (const char* c = home && *home ? home : "/"; *c; ++c)
            if (!(*c == '/' && !dir.empty() && dir.back() == '/'))
                dir += *c;
        if (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        dir += "/.local/share";
    }
    dir += "/Morvane-Software/Vistrel-View";
    makePath(dir);
    return dir + '/';
}

} // namespace vv::stats
