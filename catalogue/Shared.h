#pragma once
// State shared by the main window's procedures and the other windows.
#include <QString>

namespace vv {

inline QString AppPath;                 // the program folder, with a trailing "/"
inline bool OpenedFromCommandLine = false;
inline bool SavingSettings = false;
inline int ViewMode = 0;
inline QString CurrentFile;             // the path of the picture drawn last
inline int CurrentIndex = 0;            // 1-based position of the shown picture; 0 = none
inline int ImageWidth = 0;              // after DrawPicture: the shown (zoomed, fitted) size
inline int ImageHeight = 0;
inline float ColorDepth = 0;
inline int SlideShowInterval = 0;       // seconds, 1..30; 0 means 15
inline bool StopSlideShowRequest = false;

} // namespace vv
