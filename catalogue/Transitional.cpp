#include "Transitional.h"

namespace vv::transitional {

AppState& state()
{
    static AppState instance;
    return instance;
}

} // namespace vv::transitional
