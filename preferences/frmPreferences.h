#pragma once
// frmPreferences: the options dialog. Six pages over the settings values; every change takes
// effect the moment it is made, and OK only hides the dialog. Its state is PreferencesState; the
// pages show it and hand each change straight back.
#include "PreferencesState.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

namespace vv {

class AppState;
class Backgrounds;
class ColorSwatch;
class CommandTable;
class Dekora2;
class ImageEngine;
class PictureDisplay;
class SSTab;
class UpDown;

class frmPreferences : public QDialog {
    Q_OBJECT
public:
    // Made by its owner over the main window and the state's settings values; it acts on the
    // main view's picture through the display (its engine instance taken now) and runs the
    // statistics window by name.
    frmPreferences(Dekora2& main, AppState& appState, CommandTable& commands, PictureDisplay& display,
                   Backgrounds& backgrounds);

    // Shows the dialog modally on the page it is on (tests drive it through
    // platform::ModalRunner<frmPreferences>).
    void showModal();

    PreferencesState state;

    // Handlers.
    void Form_Load();
    void Form_Activate();
    void cmdOK_Click();
    void cmdSelectAllTypes_Click();
    void cmdClearAllTypes_Click();
    void cmdInvertSelections_Click();
    void cmdWebFormats_Click();
    void cmdMicrosoftFormats_Click();
    void cmdPortableFormats_Click();
    void cmdAssocSelectAll_Click();
    void cmdAssocClearAll_Click();
    void cmdAssocInvertAll_Click();
    void lblDekora2Color_Click(int index);
    void chkMenuAltBackground_Click();
    void cmdMenuSelect_Click();
    void chkStretch_Click();
    void cmdFileSummary_Click();
    void chkFancyUpsizing_Click();
    void chkTwoPassQuantize_Click();
    void optDither_Click(int index);
    void optJPGDither_Click(int index);
    void optDCTMethod_Click(int index);
    void List1_Click();
    void sldThumbNailSize_Scroll(int value);
    void sldThumbNailSize_Change();
    void chkThumbNailStyle_Click();

    // Controls outside the pages.
    SSTab* SSTab1 = nullptr;
    QPushButton* cmdOK = nullptr;

    // Page 0: file types.
    QLabel* lblFileTypes = nullptr;
    QCheckBox* chkFileType[kFileTypeCount + 1] = {}; // 1..29
    QPushButton* cmdSelectAllTypes = nullptr;
    QPushButton* cmdClearAllTypes = nullptr;
    QPushButton* cmdInvertSelections = nullptr;
    QPushButton* cmdWebFormats = nullptr;
    QPushButton* cmdMicrosoftFormats = nullptr;
    QPushButton* cmdPortableFormats = nullptr;

    // Page 1: backgrounds and report info.
    QLabel* lblScreenOptions[2] = {};
    ColorSwatch* lblDekora2Color[8] = {};
    QCheckBox* chkMenuAltBackground = nullptr;
    QPushButton* cmdMenuSelect = nullptr;
    QCheckBox* chkStretch = nullptr;
    QFrame* Line1 = nullptr;
    QPushButton* cmdFileSummary = nullptr;
    QCheckBox* chkCountFileTypes = nullptr;
    QCheckBox* chkCountFileSize = nullptr;
    QCheckBox* chkCountFileColorDepth = nullptr;

    // Page 2: JPEG display and save.
    QGroupBox* fmDither = nullptr;
    QRadioButton* optDither[3] = {};
    QGroupBox* fmJPGDither = nullptr;
    QRadioButton* optJPGDither[3] = {};
    QGroupBox* fmDCTMethod = nullptr;
    QRadioButton* optDCTMethod[3] = {};
    QCheckBox* chkFancyUpsizing = nullptr;
    QCheckBox* chkTwoPassQuantize = nullptr;
    QLabel* lblSaveJPG = nullptr;
    QGroupBox* fmJPGDitherSaving = nullptr;
    QRadioButton* optJPGDitherSaving[3] = {};
    QLabel* lblJPGQuality = nullptr;
    QLineEdit* txtJPGQuality = nullptr;
    UpDown* udJPGQuality = nullptr;
    QLabel* lblJPGSmoothing = nullptr;
    QLineEdit* txtJPGSmoothing = nullptr;
    UpDown* udJPGSmoothing = nullptr;
    QCheckBox* chkJPGOptimize = nullptr;

    // Page 3: toolbar and thumbnails.
    QListWidget* List1 = nullptr;
    QLabel* lblThumbNailSize = nullptr;
    QSlider* sldThumbNailSize = nullptr;
    QLabel* lblThumbNailSizeValue = nullptr;
    QCheckBox* chkThumbNailStyle = nullptr;
    QLabel* Image1 = nullptr;

    // Page 4: associations (to come).
    QLabel* lblAssocFileTypes = nullptr;
    QCheckBox* chkAssocFileType[kFileTypeCount + 1] = {}; // 1..29
    QPushButton* cmdAssocSelectAll = nullptr;
    QPushButton* cmdAssocClearAll = nullptr;
    QPushButton* cmdAssocInvertAll = nullptr;
    QPushButton* cmdMakeAssoc = nullptr;
    QLabel* Label3 = nullptr;

    // Page 5: file-type icon reference.
    QLabel* imgIconType[kFileTypeCount] = {}; // 0..28
    QLabel* lblIconType[kFileTypeCount] = {};

    // The up-down controls' own positions (used when their box holds no number).
    int udJPGQualityValue = 100;
    int udJPGSmoothingValue = 100;

protected:
    void closeEvent(QCloseEvent*) override;
    void reject() override;

private:
    // The heading, 29 file-type boxes bound to target and the select, clear and invert buttons of
    // the file-type and association pages; nextRow is where the page's next row of buttons goes.
    QWidget* fileTypePage(QLabel*& label, QCheckBox* (&boxes)[kFileTypeCount + 1],
                          std::array<int, kFileTypeCount + 1>& target, QPushButton*& selectAll,
                          QPushButton*& clearAll, QPushButton*& invert, int& nextRow);
    QWidget* buildFileTypesPage();
    QWidget* buildBackgroundPage();
    QWidget* buildJpegPage();
    QWidget* buildToolbarPage();
    QWidget* buildAssociationPage();
    QWidget* buildIconPage();
    // Every control from the values (no handler runs).
    void showValues();
    void showFileTypes();
    void showAssocTypes();
    void udStep(QLineEdit* box, int& position, QString& value, int delta);

    Dekora2& main_;
    CommandTable& commands_;
    PictureDisplay& display_;
    Backgrounds& backgrounds_;
    QPointer<ImageEngine> engine_;
};

} // namespace vv
