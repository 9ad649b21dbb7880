#pragma once
// frmlocatefiles: the small window that stays up while a folder search runs, with the search
// animation and a Cancel button that stops the walk at its next yield.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vv {
namespace platform {
class AviPlayer;
}

class frmlocatefiles : public QDialog {
    Q_OBJECT
public:
    static frmlocatefiles* instance();
    static bool isLoaded();
    static void unload();

    QLabel* Animation1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* CancelButton = nullptr;
    platform::AviPlayer* player() const { return player_; }

    void Form_Load();
    void CancelButton_Click();

    // The clip: findcomp.avi from the program folder (or beside the program), else our own copy
    // compiled into the program.
    static QString animationPath();

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;

private:
    frmlocatefiles();
    platform::AviPlayer* player_ = nullptr;
    bool loaded_ = false;
};

} // namespace vv
