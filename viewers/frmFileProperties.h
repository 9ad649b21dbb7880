#pragma once
// frmFileProperties: the properties of the picture selected in the display list. It measures the
// file through the probe engine instance, so the shown picture and its edits stay as they are.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vv {

class frmFileProperties : public QDialog {
    Q_OBJECT
public:
    static frmFileProperties* instance();
    static bool isLoaded();
    static void unload();

    // Shows the window modally; each opening starts from a freshly loaded window.
    void showModal();
    void Form_Activate();
    void cmdClose_Click();
    void ShowFileProperties();

    QLabel* lblFileInfo[7] = {};
    QLabel* imgThumbNail = nullptr;
    QPushButton* cmdClose = nullptr;

    // The close box and Esc.
    void reject() override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    frmFileProperties();
    bool activated_ = false;
};

void mnuFileProperties_Click();

} // namespace vv
