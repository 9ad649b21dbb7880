#pragma once
// Save Image As and Save Thumbnail: the names they propose and the checks of the JPEG settings
// (the commands themselves are the viewers' own, in Viewers).
#include "ImageTypes.h"

#include <QString>

namespace vv {

struct PreferenceValues;

// Save Image As proposes the shown file's name without its extension ("Sunset").
QString proposedImageName(const QString& currentFile);
// Save Thumbnail proposes "tbn_", that name and ".BMP" ("tbn_Sunset.BMP").
QString proposedThumbnailName(const QString& currentFile);
// Where a JPEG save writes: the chosen name when it ends in ".jpg" (any case), else the chosen
// name with its last extension replaced by ".JPG", in the same folder.
QString jpegTargetName(const QString& chosen);

// The JPEG save settings of the options dialog. The quality and smoothing boxes must hold whole
// numbers from 1 to 100: otherwise `refusal` names the box and nothing may be written.
struct JpegSaveSettings {
    JpegSaveOptions options;
    int ditherMethod = 0;
    QString refusal;
};
JpegSaveSettings jpegSaveSettings(const PreferenceValues& values);

} // namespace vv
