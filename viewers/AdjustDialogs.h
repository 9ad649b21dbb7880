#pragma once
// frmAdjustColorBalance and frmAdjustContrastandBrightness: sliders that adjust the shown picture,
// previewed beside the picture as it was. OK shows the result in the main window; the close box
// (or Esc) puts back what the engine held when the dialog opened and unloads the dialog. The
// viewers' owner makes each on first use.
#include "ColourAdjust.h"

#include <QDialog>

class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace vv {

class Dekora2;
class PictureDisplay;

// What both dialogs share: the title band, the two previews, the slider rows and the buttons.
class AdjustDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* TitleBand = nullptr;        // Label1(2)
    QLabel* imgOriginal = nullptr;
    QLabel* imgModified = nullptr;
    QLabel* lblOriginal = nullptr;
    QLabel* lblModified = nullptr;
    QPushButton* Command2 = nullptr;    // "&OK"
    QPushButton* Command1 = nullptr;    // "R&eset"

    // Shows the dialog modally over the main window.
    void showModal();
    void Form_Activate();
    void Command2_Click();
    virtual void Command1_Click() = 0;
    // The close box and Esc.
    void reject() override;

    static constexpr int kPreviewSide = 140;

signals:
    // The close box unloaded the dialog: its owner forgets it and deletes it.
    void unloaded();

protected:
    AdjustDialog(Dekora2& main, PictureDisplay& display, const QString& caption, const QString& band,
                 const QString& frameCaption, bool fixedSize);
    // One slider row of the lower frame: caption, slider (-100..100), value label "0".
    QSlider* addRow(const QString& caption, QRgb colour, QLabel** value);
    // Shows the engine's picture as the modified preview.
    void showModified();
    void paintEvent(QPaintEvent*) override;

    Dekora2& main_;
    PictureDisplay& display_;
    ColourAdjuster adjuster_;

private:
    QGridLayout* rows_ = nullptr;
};

class frmAdjustColorBalance : public AdjustDialog {
    Q_OBJECT
public:
    frmAdjustColorBalance(Dekora2& main, PictureDisplay& display);

    QSlider* HScroll3[3] = {};          // red, green, blue
    QLabel* lblRedBalance = nullptr;
    QLabel* lblGreenBalance = nullptr;
    QLabel* lblBlueBalance = nullptr;

    void HScroll3_Scroll(int index);
    void HScroll3_Change(int index);
    void Command1_Click() override;
};

class frmAdjustContrastandBrightness : public AdjustDialog {
    Q_OBJECT
public:
    frmAdjustContrastandBrightness(Dekora2& main, PictureDisplay& display);

    QSlider* HScroll1 = nullptr;        // brightness
    QSlider* HScroll2 = nullptr;        // contrast
    QLabel* lblBrightness = nullptr;
    QLabel* lblContrast = nullptr;

    void HScroll1_Scroll();
    void HScroll2_Scroll();
    void HScroll1_Change();
    void HScroll2_Change();
    void Command1_Click() override;

private:
    void apply();
};

} // namespace vv
