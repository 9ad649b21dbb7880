#include "Decode.h"
#include "codecs/CodecList.h"
#include "codecs/MetafileText.h"

#include <QGuiApplication>
#include <QImageReader>
#include <mutex>

namespace vv {

namespace {

std::mutex g_fontMutex;
std::function<bool()> g_fontProvider;
bool g_fontsTried = false;      // the provider was asked
bool g_fontsProvided = false;   // and said yes

} // namespace

void setFontProvider(std::function<bool()> provider)
{
    std::lock_guard lock(g_fontMutex);
    g_fontProvider = std::move(provider);
    g_fontsTried = g_fontsProvided = false;
}

// Asked once per picture with text. With a provider the application object is left alone: the
// provider may be making it on another thread right now. The provider runs without the lock
// held, as it may wait for other decoding threads, which may be asking too.
bool metafileFontsAvailable()
{
    std::function<bool()> provider;
    {
        std::lock_guard lock(g_fontMutex);
        if (!g_fontProvider)
            return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        if (g_fontsTried)
            return g_fontsProvided;
        provider = g_fontProvider;
    }
    const bool provided = provider();
    std::lock_guard lock(g_fontMutex);
    g_fontsTried = true;
    g_fontsProvided = provided;
    return provided;
}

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
