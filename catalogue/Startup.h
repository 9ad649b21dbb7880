#pragma once
#include <QString>

namespace vv {
// The program folder with a trailing "/".
QString GetAppPath();
// The shortest time the splash stays up, in milliseconds (5000; a test setting may shorten it).
int splashMinimumMs();
// The command line's picture: one pair of surrounding double quotes removed when both are there;
// a relative path made absolute; empty when there is none.
QString commandLinePicture(const QString& argument);
// True once the program has begun to end (an exit during start-up ends it before the main loop).
bool exitRequested();
// Routes SIGTERM, SIGINT and SIGHUP to the main window's close request.
void installTerminationHandlers();
}
