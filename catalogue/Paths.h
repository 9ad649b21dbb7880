#pragma once
// Path and file utilities used all over the program. "/" is the only separator.
#include <QString>

namespace vv {

// Lower case, with the first letter and every letter after a space, "/" or "\" upper case; the
// letter after a full stop is upper-cased and skipped ("a..b.c" gives "A..b.C").
QString ProperCasePath(const QString& path);
// The text after the last "/" (the whole text when there is none), proper-cased.
QString FileNameOnly(const QString& path);
// Drive (always empty here), folder up to and including the last "/", and the file name; an
// empty path leaves the three parts unchanged; without "/" the file name is the whole text.
void SplitPath(const QString& path, QString& drive, QString& folder, QString& fileName);
// A path longer than maxLen becomes its root, "...", and its tail from the first "/" at or after
// position length - (maxLen - 6) (1-based); the root and "..." alone when that tail has none.
QString ShortenPath(const QString& path, int maxLen);
// True only for a regular file (links followed) whose own name does not start with ".".
bool FileExists(const QString& path);

} // namespace vv
