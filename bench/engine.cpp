// vv-bench's engine modes (info, decode, fit, thumb).
//
// They start without the window system: no application object, no platform plugin. Only metafile text needs the toolkit's fonts; the first picture that draws text has the
// main thread create a GUI application (on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise), so a run without such text never pays for one.

#include "BenchRun.h"
#include "Decode.h"
#include "PixelOps.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include <cstdlib>
#include <functional>

namespace {

using bench::Mode;

// A file's line, in the toolkit's bytes until it is handed to the run.
struct Result {
    bool ok = false;
    QByteArray text;
};

QByteArray sizeText(QSize s)
{
    return QByteArray::number(s.width()) + 'x' + QByteArray::number(s.height());
}

QByteArray storedText(const vv::ImageInfo& info)
{
    return sizeText(QSize(info.width, info.height)) + ' ' + QByteArray::number(info.bitsPerPixel) + "bpp " + info.format;
}

Result failed(const QString& error)
{
    return {false, "error: " + (error.isEmpty() ? QByteArray("unknown") : error.toUtf8())};
}

// FNV-1a over the picture's rows (without their padding) and its format and size.
QByteArray pixelSum(const QImage& image)
{
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const uchar* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    const int header[3] = {int(image.format()), image.width(), image.height()};
    add(reinterpret_cast<const uchar*>(header), sizeof header);
    const std::size_t rowBytes = (std::size_t(image.width()) * std::size_t(image.depth()) + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        add(image.constScanLine(y), rowBytes);
    return " sum " + QByteArray::number(qulonglong(h), 16).rightJustified(16, '0');
}

// One file through the chosen path. The fitted paths start from the header, as the program
// does: the fitted size comes from the stored size, and the decoder is asked for just enough
// pixels to cover it.
Result runOne(const bench::Options& o, const QString& path)
{
    QString error;
    if (o.mode == Mode::Decode) {
        const vv::Decoded d = vv::decodeFile(path, {}, &error);
        if (d.image.isNull())
            return failed(error);
        return {true, "decoded " + sizeText(d.image.size()) + " (stored " + storedText(d.info) + ')'
                          + (o.checksum ? pixelSum(d.image) : QByteArray())};
    }
    const vv::ImageInfo info = vv::measureFile(path, &error);
    if (!info.isValid())
        return failed(error);
    if (o.mode == Mode::Info)
        return {true, storedText(info)};

    const QSize fitted = o.mode == Mode::Fit ? vv::fitSize(info.width, info.height, o.boxW, o.boxH)
                                             : vv::fitSize(info.width, info.height, o.cell, o.cell);
    vv::DecodeRequest request;
    request.cover = fitted;
    const vv::Decoded d = vv::decodeFile(path, request, &error);
    if (d.image.isNull())
        return failed(error);
    const QByteArray decoded = " (decoded " + sizeText(d.image.size()) + " of " + storedText(d.info) + ')';
    if (o.mode == Mode::Fit) {
        const QImage shown = vv::scaledTo(d.image, fitted.width(), fitted.height());
        if (shown.isNull())
            return failed(QStringLiteral("scaling failed"));
        return {true, "fitted " + sizeText(shown.size()) + decoded + (o.checksum ? pixelSum(shown) : QByteArray())};
    }
    const QImage cell = vv::makeThumbnail(d.image, o.cell, false);
    if (cell.isNull())
        return failed(QStringLiteral("thumbnail failed"));
    return {true, "thumb " + sizeText(cell.size()) + decoded + (o.checksum ? pixelSum(cell) : QByteArray())};
}

} // namespace

int vvBenchEngineMain(int argc, char** argv)
{
    const std::optional<bench::Options> parsed = bench::parse(argc, argv);
    if (!parsed) {
        bench::usage();
        return 2;
    }
    const bench::Options& o = *parsed;

    // Set before any thread runs: the environment is not safe to change while others read it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit takes the first thread that asks for its thread data as its main thread, and
    // only there may the application object be made later: this must be that thread.
    QThread::currentThread();
    vv::initialiseCodecs(argv[0]);

    // Never destroyed: its teardown loads the whole font configuration only to release it
    // again, a tenth of a second that belongs to no engine path.
    const std::function<bool()> makeGui = [argv] {
        static int qtArgc = 1;
        new QGuiApplication(qtArgc, argv);
        return true;
    };
    const auto one = [&o](const std::string& path) {
        const Result r = runOne(o, QFile::decodeName(QByteArray::fromStdString(path)));
        return bench::Result{r.ok, r.text.toStdString()};
    };
    bench::Runner run(o, one, makeGui);
    if (o.guiFirst)
        makeGui();   // the engine finds it and needs no provider
    else
        vv::setFontProvider([&run] { return run.needGui(); });
    const int status = run.run();
    vv::setFontProvider({});
    // Everything is written. The static objects of the libraries (the toolkit's, ICU's) need no
    // tearing down on the way out.
    std::_Exit(status);
}

// vv-bench hands these modes over to this executable (main.cpp).
int main(int argc, char** argv)
{
    return vvBenchEngineMain(argc, argv);
}
