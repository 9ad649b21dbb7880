#pragma once
// The settings file "Vistrel-Viewer.Cfg" in the program folder: a header line and one
// "key=value" line per kept setting, 57 lines in a fixed order, CR LF line ends.
#include "ListFile.h"
#include "PreferenceValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace vv {

class AppState;

inline const QString kSettingsFileName = QStringLiteral("Vistrel-Viewer.Cfg");
inline const QByteArray kSettingsHeaderLine = QByteArrayLiteral("\"[Vistrel-Viewer.Cfg]\"");
inline constexpr int kSettingsLineCount = 57;
// The alternate background picture, beside the settings file.
inline const QString kMenuBackgroundFileName = QStringLiteral("MenuVBgd.Bmp");
// Largest settings file we read; the real one is about 1.2 KB.
inline constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

// Every value the settings file keeps.
struct SettingsData {
    int chkStretch = 0;
    std::array<int, kFileTypeCount + 1> chkFileType{}; // [1..29]; [0] unused
    std::array<bool, kToolbarButtonCount> List1{};     // row i selected = toolbar button i + 1 shown
    int ViewMode = 0;
    int chkMenuAltBackground = 0;
    int ColorMNU = 0;
    int chkCountFileTypes = 1;
    int chkCountFileSize = 1;
    int chkCountFileColorDepth = 1;
    int SlideShowInterval = 0; // seconds; 0 = not set yet (the slide show takes 15)

    SettingsData(); // the design values and the start values of the three variables

    // The kept settings of the options record plus the three variables, and back.
    static SettingsData fromPreferences(const PreferenceValues& values, int viewMode, int colorMnu,
                                        int slideShowInterval);
    // Writes the kept settings into the options record (cmdMenuSelectEnabled follows the
    // alternate-background check box); the three variables are the caller's.
    void applyTo(PreferenceValues& values) const;

    bool operator==(const SettingsData&) const = default;
};

// What a read met besides the values.
struct SettingsReadReport {
    // A "ColorMNU" line reached the colour choice while the alternate background was off: the
    // window's colour is to be applied with the value read.
    bool colorMnuApplied = false;
    // A "MenuAltBackground" line was read (the select button and the background picture follow it).
    bool menuAltBackgroundRead = false;
    // Lines whose value was refused (out of range or not a number that fits); each left its one
    // setting as it was.
    QStringList refusedLines;
};

// The file's exact bytes: the header and the 57 lines in order, UTF-8, CR LF after every line.
QByteArray writeSettings(const SettingsData& data);

// Reads settings text (CR LF or LF; UTF-8 or Latin-1 line by line) on top of designValues. Every
// field is tested for every key, in the fixed order, as a substring with case; later lines win.
// A value out of range (a check box other than 0 or 1, a number beyond 16 bits) leaves that one
// setting unchanged; a slide-show interval outside 0..30 reads as 0. "PrvStretch" takes only the
// last character of its line. "ColorMNU" is taken only while the alternate background is off,
// as the colour choice ignores it then.
SettingsData readSettings(const QByteArray& bytes, const SettingsData& designValues,
                          SettingsReadReport* report = nullptr);

// The settings file's path in a program folder (which ends in "/").
QString settingsFilePath(const QString& appPath);

struct SettingsLoadResult {
    bool fileFound = false; // false: nothing was read, every value is its design value
    SettingsData values;
    SettingsReadReport report;
};

// LoadSettings without windows: no file (or one that cannot be read) gives the design values
// and no message. The caller then applies, in this order: the values to the options record; row
// i of List1 to toolbar button i + 1's visibility; the select button enabled exactly when
// chkMenuAltBackground is 1, and then the background picture kMenuBackgroundFileName when it
// exists; the colour choice with ColorMNU when report.colorMnuApplied.
SettingsLoadResult loadSettingsFile(const QString& path, const SettingsData& designValues);

// Writes the settings file atomically. False with the reason when it could not be written; the
// file is then as it was.
bool saveSettingsFile(const QString& path, const SettingsData& data, QString* reason = nullptr);

struct SaveSettingsAndListResult {
    QString settingsPath;
    bool settingsSaved = false;
    QString settingsError;
    bool listAttempted = false; // the standard list was due (no file argument, entries present)
    ListSaveResult list;
    // The messages to show, one per failure (a file not written, entries left out of the list).
    QStringList messages() const;
};

// SaveSettingsAndList without windows: sets the state's SavingSettings for its whole run and
// clears it on the way out; writes the settings file into appPath, then the standard list unless
// the run was started with a file argument or the display list is empty (an existing list file
// then stays as it was). A failure of one file does not stop the other.
SaveSettingsAndListResult saveSettingsAndListFiles(AppState& state, const QString& appPath, const SettingsData& data,
                                                   bool openedFromCommandLine,
                                                   const PictureList& displayList);

} // namespace vv
