#pragma once
// Small helpers the information windows share: the design's fonts and colours, and their artwork.
#include "DesignFont.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace vv::info {

// A colour written &H00BBGGRR.
inline QColor bgrColour(unsigned bgr)
{
    return QColor::fromRgb(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

// One of the splash and about artworks (":/splash/<name>.png").
QPixmap infoArt(const QString& name);

// A plain-text label with the given colours and font.
QLabel* styledLabel(QWidget* parent, const QString& text, const QFont& font, QColor text_colour, QColor background);

} // namespace vv::info
