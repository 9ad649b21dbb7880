/*
 * Carries out the options dialog's actions on the PreferenceValues record it is built over, held
 * by reference, and on the association boxes it owns. Every file-type action works on slots 1..29
 * only, so slot 0 is never touched. The quick selections clear all slots and then turn on a fixed
 * list. The remaining functions are static text and number rules that need no record.
 */
#include "PreferencesState.h"

#include "catalogue/Paths.h"

#include <algorithm>

namespace vv {

namespace {

void setAll(std::array<int, kFileTypeCount + 1>& boxes, int value)
{
    for (int i = 1; i <= kFileTypeCount; ++i)
        boxes[size_t(i)] = value;
}

void invert(std::array<int, kFileTypeCount + 1>& boxes)
{
    for (int i = 1; i <= kFileTypeCount; ++i)
        boxes[size_t(i)] = boxes[size_t(i)] == 1 ? 0 : 1;
}

// Whether a name panel shows the file of a list entry: a plain substring test of the entry's
// file-name part, with case. An empty panel shows nothing.
bool panelShows(const QString& panel, const QString& entry)
{
    return !entry.isEmpty() && !panel.isEmpty() && panel.contains(FileNameOnly(entry));
}

} // namespace

PreferencesState::PreferencesState(PreferenceValues& values)
    : values_(values)
{
    // The association boxes start all on for each new state.
    setAll(chkAssocFileType, 1);
}

void PreferencesState::selectAllTypes()
{
    setAll(values_.chkFileType, 1);
}

void PreferencesState::clearAllTypes()
{
    setAll(values_.chkFileType, 0);
}

void PreferencesState::invertSelections()
{
    invert(values_.chkFileType);
}

const std::vector<int>& PreferencesState::webFormatTypes()
{
    static const std::vector<int> types{8, 13, 21}; // GIF, JPG, PNG
    return types;
}

const std::vector<int>& PreferencesState::microsoftFormatTypes()
{
    static const std::vector<int> types{2, 3, 5, 6, 10, 16, 25, 28}; // BMP CUR DIB EMF ICO MSP RLE WMF
    return types;
}

const std::vector<int>& PreferencesState::portableFormatTypes()
{
    static const std::vector<int> types{17, 19, 21, 22, 23}; // PBM PGM PNG PNM PPM
    return types;
}

void PreferencesState::turnOnOnly(const std::vector<int>& types)
{
    // Clearing first makes a quick selection replace the current choice rather than add to it.
    clearAllTypes();
    for (int i : types)
        values_.chkFileType[size_t(i)] = 1;
}

void PreferencesState::webFormats()
{
    turnOnOnly(webFormatTypes());
}

void PreferencesState::microsoftFormats()
{
    turnOnOnly(microsoftFormatTypes());
}

void PreferencesState::portableFormats()
{
    turnOnOnly(portableFormatTypes());
}

void PreferencesState::assocSelectAll()
{
    setAll(chkAssocFileType, 1);
}

void PreferencesState::assocClearAll()
{
    setAll(chkAssocFileType, 0);
}

void PreferencesState::assocInvertAll()
{
    invert(chkAssocFileType);
}

void PreferencesState::setMenuAltBackground(bool on)
{
    values_.chkMenuAltBackground = on ? 1 : 0;
    values_.cmdMenuSelectEnabled = on;
}

QString PreferencesState::thumbNailSizeText(int n)
{
    return QStringLiteral("Size = ") + QString::number(n);
}

QString PreferencesState::stretchRedrawTarget(const QString& namePanelText, const QString& displaySelected,
                                              const QString& selectionSelected)
{
    // The display list wins when both entries match.
    if (panelShows(namePanelText, displaySelected))
        return displaySelected;
    if (panelShows(namePanelText, selectionSelected))
        return selectionSelected;
    return {};
}

int PreferencesState::upDownStep(const QString& text, int& position, int delta, int min, int max)
{
    bool ok = false;
    const int typed = text.trimmed().toInt(&ok);
    // long long keeps typed + delta from overflowing before the clamp.
    const long long from = ok ? typed : position;
    // With text "abc", position 5, delta +1 and range 0..10 the result is 6; with text " 12 " it
    // is 13, clamped to 10.
    position = int(std::clamp<long long>(from + delta, min, max));
    return position;
}

} // namespace vv
