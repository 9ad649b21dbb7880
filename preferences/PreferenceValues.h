#pragma once
// The settings values of the options dialog. They exist, with their design values, from start-up
// on; the options dialog shows and edits this one record, the settings file reads and writes it,
// and every other part of the program reads it at the moment of use.

#include <QString>
#include <QStringList>
#include <array>

namespace vv {

inline constexpr int kFileTypeCount = 29;
inline constexpr int kToolbarButtonCount = 19;

struct PreferenceValues {
    // Kept in the settings file.
    std::array<int, kFileTypeCount + 1> chkFileType{}; // index 1..29 as the check boxes; [0] unused
    int chkStretch = 0;
    std::array<bool, kToolbarButtonCount> List1{};     // row i selected = toolbar button i + 1 shown
    int chkMenuAltBackground = 0;
    bool cmdMenuSelectEnabled = false;                 // follows chkMenuAltBackground
    int chkCountFileTypes = 1;
    int chkCountFileSize = 1;
    int chkCountFileColorDepth = 1;

    // Not kept: every run starts from these.
    int chkJPGOptimize = 0;
    QString txtJPGQuality = QStringLiteral("100");
    QString txtJPGSmoothing = QStringLiteral("100");
    int optJPGDitherSaving = 0;
    int sldThumbNailSize = 100;
    int chkThumbNailStyle = 0;
    int chkFancyUpsizing = 0;
    int chkTwoPassQuantize = 0;
    int optDither = 0;
    int optJPGDither = 0;
    int optDCTMethod = 0;

    PreferenceValues();
    // Back to the design values.
    void reset();

    // Caption of file-type check box k (1..29), e.g. "(.BMP) - Microsoft Windows and OS2 Bitmaps".
    static QString fileTypeCaption(int k);
    // The extension a search uses: characters 2 to 5 of the caption (".BMP").
    static QString fileTypeExtension(int k);
    // The three letters of type k ("BMP").
    static QString fileTypeName(int k);
    // Row texts and toolbar button keys, rows 0..18.
    static QString toolbarRowText(int row);
    static QString toolbarButtonKey(int row);
};

} // namespace vv
