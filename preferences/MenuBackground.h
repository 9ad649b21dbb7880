#pragma once
// The main window's alternate background picture, kept as the bitmap "MenuVBgd.Bmp" in the program
// folder so that it comes back at every start while the option is on (the start-up and the
// dialog read it through loadMenuBackground).
#include "catalogue/Backgrounds.h"

#include <QImage>
#include <QString>

namespace vv {

// The filter of the picture chooser: the pictures the picture loader reads.
QString menuBackgroundFilter();

struct MenuBackgroundResult {
    bool stored = false;   // the bitmap holds the chosen picture now
    QImage picture;        // what the main window shows from now on (when stored)
    QString message;       // why nothing changed (when not stored)
};

// Reads the chosen picture and stores it as the bitmap in one atomic replace. A picture that
// cannot be read, or a bitmap that cannot be written, leaves the old bitmap as it was and says why.
MenuBackgroundResult storeMenuBackground(const QString& chosenPath, const QString& appPath);

} // namespace vv
