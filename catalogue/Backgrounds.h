#pragma once
// The main window's backdrop (plain, one of seven gradients, or the alternate picture) and the
// shared background picture of the dialogs.
#include <QImage>
#include <QRgb>
#include <QString>

namespace vv {

// Band colour of gradient index 1..7 for component value c (128..255).
QRgb gradientBandColour(int index, int c);

class AppState;
class Dekora2;

// The main window's backdrop colour, as the settings and the options choose it.
class Backgrounds {
public:
    Backgrounds(AppState& state, Dekora2& main) : state_(state), main_(main) {}
    void ApplyMenuColor(int index);

private:
    AppState& state_;
    Dekora2& main_;
};

// The picture every dialog shows behind its controls, 1024 x 674, made once.
const QImage& frmBackgroundPicture();

// The alternate background, stored as the bitmap kMenuBackgroundFileName in a program folder
// (which ends in "/"): its path, and the picture itself, null when there is none or it cannot be
// read.
QString menuBackgroundPath(const QString& appPath);
QImage loadMenuBackground(const QString& appPath);

} // namespace vv
