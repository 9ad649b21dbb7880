// Measuring in the engine: the measuring core (measure/MeasureFile.h) with the toolkit's strings
// around it. The program's every measurement (the statistics scan, the directory dialog's
// preview, the properties window, the main view's status bar) goes through here, so there is one
// measuring code whether or not the rest of the engine is linked.

#include "Decode.h"

#include "Codec.h"
#include "measure/MeasureFile.h"
#include "measure/MeasureMany.h"

#include <QFile>
#include <cstring>

namespace vv {

namespace {

// The types the core cannot measure alone, measured by their codecs in this process.
bool measureInEngine(const char* type, const HeaderBytes& bytes, HeaderInfo& info)
{
    for (const Codec* codec : codecTable()) {
        if (std::strcmp(codec->name, type) != 0)
            continue;
        FileBytes file;
        static_cast<HeaderBytes&>(file) = bytes;
        ImageInfo measured;
        if (!codec->measure(file, measured))
            return false;
        info.width = measured.width;
        info.height = measured.height;
        info.bitsPerPixel = measured.bitsPerPixel;
        return true;
    }
    return false;
}

ImageInfo answer(const HeaderInfo& header, const measure::Error& error, QString* errorOut)
{
    if (!header.isValid()) {
        if (errorOut) *errorOut = errorText(error);
        return {};
    }
    return imageInfoOf(header);
}

} // namespace

// The engine hands itself to the core before its first measurement.
void handEngineToMeasuringCore()
{
    static const bool done = (measure::setLateMeasure(&measureInEngine), true);
    (void)done;
}

QString errorText(const measure::Error& error)
{
    if (error.kind == measure::Error::ReadError)
        return qt_error_string(error.errnoValue);
    return QString::fromStdString(measure::describe(error));
}

ImageInfo measureFile(const QString& path, QString* error)
{
    handEngineToMeasuringCore();
    measure::Error failure;
    const QByteArray name = QFile::encodeName(path);
    return answer(measure::measureFile(name.constData(), &failure), failure, error);
}

ImageInfo measureFile(measure::MeasureSession& session, const QString& path, QString* error, measure::FileFacts* facts)
{
    handEngineToMeasuringCore();
    measure::Error failure;
    const QByteArray name = QFile::encodeName(path);
    return answer(session.measure(name.constData(), &failure, facts), failure, error);
}

ImageInfo measureBytes(const uint8_t* data, size_t size, const QString& suffixHint, QString* error)
{
    handEngineToMeasuringCore();
    measure::Error failure;
    const QByteArray suffix = suffixHint.toLatin1();
    return answer(measure::measureBytes(data, size, std::string_view(suffix.constData(), std::size_t(suffix.size())), &failure),
                  failure, error);
}

} // namespace vv
