/*
 * Holds the design defaults of every option, plus the fixed caption and toolbar tables that the
 * static lookups read. The constructor sets the defaults that the member initializers leave out,
 * and reset copies a freshly built record over this one. The caption helpers cut the extension and
 * the type name out of the caption text at fixed positions.
 */
#include "PreferenceValues.h"

namespace vv {

namespace {

// Entry k-1 is the caption of check box k; the lookups rely on each caption starting with "(."
// followed by a three-letter extension.
const char* const kFileTypeCaptions[kFileTypeCount] = {
    "(.ART) - PFS First Publisher",
    "(.BMP) - Microsoft Windows and OS2 Bitmaps",
    "(.CUR) Windows Cursor File Format",
    "(.CUT) - Dr. Halo",
    "(.DIB) - Microsoft Windows Device Independent Bitmaps ",
    "(.EMF) - Windows Meta-files",
    "(.GEM) - GEM Raster files (Digital Research)",
    "(.GIF) - Graphics Interchange Format",
    "(.HRZ) - Slow Scan Television",
    "(.ICO) - Windows Icon File Format",
    "(.IFF) - Interchange File Format (Amiga Electronic Arts Deluxe Paint)",
    "(.IMG) - GEM Raster files (Digital Research)",
    "(.JPG) - Joint Photographics Experts Group",
    "(.LBM) - Interchange File Format (Amiga Electronic Arts Deluxe Paint)",
    "(.MAC) - Maintosh Paint",
    "(.MSP) - Microsoft Paint",
    "(.PBM) - Portable Bitmapped Graphics",
    "(.PCX) - ZSoft PC Paintbrush",
    "(.PGM) - Portable Greymapped Graphics",
    "(.PIC) - Pictor PC Paint",
    "(.PNG) - Portable Network Graphics",
    "(.PNM) - Portable Anymapped Graphics",
    "(.PPM) - Portable Pixmapped Graphics",
    "(.RAS) - Sun Raster files",
    "(.RLE) - Run-length Encoded BMP files",
    "(.TGA) - Targa TrueVision files",
    "(.TIF) - Tagged Image File Format (PC or Mac)",
    "(.WMF) - Windows Meta-files",
    "(.WPG) - Word Perfect Graphics",
};

// Row i holds the row text first, then the key of the toolbar button that the row controls.
const char* const kToolbarRows[kToolbarButtonCount][2] = {
    {"Directory", "Directory"},
    {"Load List", "Load"},
    {"Save List", "Save"},
    {"Exit Vistrel-Viewer", "Exit"},
    {"Copy to Clipboard", "Copy"},
    {"Wallpaper Centered", "dekorac"},
    {"Wallpaper Stretched", "dekoras"},
    {"Wallpaper Tiled", "dekorat"},
    {"Remove Wallpaper", "dekorar"},
    {"Previous Image", "Previous"},
    {"Next Image", "Next"},
    {"Adjust Color Balances", "color"},
    {"Adjust Contrast and Brightness", "bright"},
    {"Rotate Image 90 degrees", "rotate"},
    {"Zoom Level Decrease", "zoomdec"},
    {"Zoom Level Increase", "zoominc"},
    {"Display Vistrel-Viewer Options", "filetype"},
    {"Display Vistrel Full Screen Zoom Viewer", "zoom"},
    {"Display Help/About", "About"},
};

} // namespace

PreferenceValues::PreferenceValues()
{
    // Every file type starts checked and every toolbar row selected; slot 0 matches no check box
    // and is set back to 0.
    chkFileType.fill(1);
    chkFileType[0] = 0;
    List1.fill(true);
}

void PreferenceValues::reset()
{
    *this = PreferenceValues();
}

QString PreferenceValues::fileTypeCaption(int k)
{
    // Any k outside 1..29 gives an empty string, and so do the extension and name lookups built on
    // this one.
    return k >= 1 && k <= kFileTypeCount ? QString::fromLatin1(kFileTypeCaptions[k - 1]) : QString();
}

QString PreferenceValues::fileTypeExtension(int k)
{
    // For k = 2 the caption is "(.BMP) - ...": 4 characters from position 1 give ".BMP", and
    // mid(2, 3) below gives "BMP".
    return fileTypeCaption(k).mid(1, 4);
}

QString PreferenceValues::fileTypeName(int k)
{
    return fileTypeCaption(k).mid(2, 3);
}

QString PreferenceValues::toolbarRowText(int row)
{
    return row >= 0 && row < kToolbarButtonCount ? QString::fromLatin1(kToolbarRows[row][0]) : QString();
}

QString PreferenceValues::toolbarButtonKey(int row)
{
    return row >= 0 && row < kToolbarButtonCount ? QString::fromLatin1(kToolbarRows[row][1]) : QString();
}

} // namespace vv
