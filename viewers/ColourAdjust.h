#pragma once
// The work behind the two colour dialogs, without windows: every adjustment starts again from the
// picture's file (earlier flips, turns and adjustments are dropped), and closing a dialog without
// OK puts back what the engine held when it opened, as long as nothing else loaded a picture
// meanwhile (a slide show steps under an open dialog; it may even come back to the same file).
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
    // replays the same table on the full picture). False when nothing could be loaded. When
    // another load came in since, what the engine held then is what a close without OK returns
    // to, and rebased() says so (the dialog's "Original" is then another picture).
    bool apply(const ColourTable& table);
    // Puts back what begin() remembered, while the engine still holds the dialog's own load
    // (nothing when begin() was not called, or when another picture was loaded since).
    void restore();
    bool began() const { return began_; }
    bool rebased() const { return rebased_; }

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
    quint64 ownLoad_ = 0; // the engine's load when begun, then that of the last reload here
    bool began_ = false;
    bool rebased_ = false;
};

} // namespace vv
