#include "../JpegWriter.h"
namespace vv {
bool saveJpeg(const QImage&, const QString&, const JpegSaveOptions&, QString* error)
{
    if (error) *error = QStringLiteral("not built yet");
    return false;
}
}
