#include "Decode.h"
#include "codecs/CodecList.h"

#include <QImageReader>

namespace vv {

void initialiseCodecs(const char* argv0)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // QImageReader counts the limit in megabytes of 32-bit pixels.
    QImageReader::setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)));
    initialiseMagick(argv0);
}

} // namespace vv
