#pragma once
// frmFileProperties: the properties of the picture selected in the display list. It measures the
// file through the probe engine instance, so the shown picture and its edits stay as they are.
// The viewers' owner makes it on first use; its Close unloads it.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vv {

class AppState;
class Dekora2;
class checkjpg;

class frmFileProperties : public QDialog {
    Q_OBJECT
public:
    frmFileProperties(AppState& state, Dekora2& main, checkjpg& engineWindow);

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

signals:
    // Close unloaded the window: its owner forgets it and deletes it.
    void unloaded();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    AppState& state_;
    Dekora2& main_;
    checkjpg& engineWindow_;
    bool activated_ = false;
};

} // namespace vv
