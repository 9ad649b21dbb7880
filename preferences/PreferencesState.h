#pragma once
// What the options dialog does to the settings, without any widget: the quick selections of the
// file-type page, the association page's own boxes, the toolbar rows, the alternate-background
// switch and the small text rules of the pages. The dialog's pages are thin views over it.
#include "PreferenceValues.h"

#include <QString>
#include <array>
#include <vector>

namespace vv {

class PreferencesState {
public:
    explicit PreferencesState(PreferenceValues& values);

    PreferenceValues& values() { return values_; }
    const PreferenceValues& values() const { return values_; }

    // File-type page (chkFileType 1..29).
    void selectAllTypes();
    void clearAllTypes();
    void invertSelections();
    // Each clears every type first, then turns on its own set.
    void webFormats();
    void microsoftFormats();
    void portableFormats();
    // The type indexes each quick selection turns on.
    static const std::vector<int>& webFormatTypes();
    static const std::vector<int>& microsoftFormatTypes();
    static const std::vector<int>& portableFormatTypes();

    // Association page: boxes of its own, all on when the dialog loads; nothing else reads them.
    std::array<int, kFileTypeCount + 1> chkAssocFileType{}; // [1..29]; [0] unused
    void assocSelectAll();
    void assocClearAll();
    void assocInvertAll();

    // Alternate background: the select button follows the check box.
    void setMenuAltBackground(bool on);

    // "Size = n", the thumbnail size label.
    static QString thumbNailSizeText(int n);

    // Which entry the stretch box draws again: the display list's selected entry when the status
    // bar's name panel contains its file-name part, else the selection list's on the same test,
    // else none (empty). A list without a selected entry (empty text) is passed over.
    static QString stretchRedrawTarget(const QString& namePanelText, const QString& displaySelected,
                                       const QString& selectionSelected);

    // One arrow step of an up-down control over a text box: the box's whole number when it holds
    // one, else the control's last position, moved by delta and kept within min..max. Returns the
    // new number; position follows it.
    static int upDownStep(const QString& text, int& position, int delta, int min, int max);

private:
    void turnOnOnly(const std::vector<int>& types);
    PreferenceValues& values_;
};

} // namespace vv
