#pragma once
// The work behind the two colour dialogs, without windows: every adjustment starts again from the
// picture's file (earlier flips, turns and adjustments are dropped), and closing a dialog without
// OK puts back what the engine held when it opened.
#include "ImageEngine.h"

#include <QPointer>

namespace vv {

class ColourAdjuster {
public:
    explicit ColourAdjuster(ImageEngine* engine) : engine_(engine) {}

    // Remembers what the engine holds now.
    void begin();
    // Loads the held file again and adjusts it with the table, in one pass over the picture
    // (the view's picture is decoded for its pane, so this stays quick on large pictures; a save
    // replays the same table on the full picture). False when nothing could be loaded.
    bool apply(const ColourTable& table);
    // Puts back what begin() remembered (nothing when begin() was not called).
    void restore();
    bool began() const { return began_; }

    // The engine's picture: the adjusted one after apply().
    QImage picture() const;

    static ColourTable balanceTable(int red, int green, int blue) { return colorBalanceTable(red, green, blue); }
    // Brightness first, then contrast, as one table.
    static ColourTable brightnessContrastTable(int brightness, int contrast)
    {
        return brightnessTable(brightness).then(contrastTable(contrast));
    }

private:
    QPointer<ImageEngine> engine_;
    EngineState opened_;
    bool began_ = false;
};

} // namespace vv
