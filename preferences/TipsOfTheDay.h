#pragma once
// Tips of the day without the window: the tips file read into a list, the random choice, the
// text the window shows, and the per-user switch "Show Tips at Startup".
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vv::info {

inline const QString kTipsFileName = QStringLiteral("TIPOFDAY.TXT");

// What the window shows when the tips file cannot be found.
QString missingTipsText();

class TipsOfTheDay {
public:
    TipsOfTheDay();

    QStringList TipList;   // one tip per line of the file, blank lines included
    int TipIndex = 0;      // 1-based position of the tip shown
    QString tipText;       // the tip area's text; empty until a tip is shown

    // Reads the tips file and shows a random tip. False, with nothing read, when sFile is empty
    // or names no file.
    bool LoadTips(const QString& sFile);
    // A random position from 1 to the number of tips (1 when there are none), then shows it.
    void ShowRandomTip();
    // Shows the tip at TipIndex; with no tips the text stays as it is.
    void DisplayCurrentTip();

    // A number from 0 up to, not including, 1; seeded from the clock. Tests put their own here.
    std::function<double()> random;
};

// The switch as a number; 1 when it was never stored; empty when what is stored is not a number.
std::optional<int> readShowTipsAtStartup();
// Stores "1" or "0".
void storeShowTipsAtStartup(bool show);

} // namespace vv::info
