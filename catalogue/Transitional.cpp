#include "Transitional.h"

namespace vv::transitional {

AppState& state()
{
    // Kept to the end of the process: the windows that show its lists are not destroyed before
    // the process ends, and a list destroyed under its view would have the view lay itself out
    // again during the exit.
    static AppState* const instance = new AppState;
    return *instance;
}

CommandTable& commands()
{
    static CommandTable table;
    return table;
}

} // namespace vv::transitional
