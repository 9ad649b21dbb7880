#pragma once
// frmlocatefiles: the small window that stays up while a folder search runs, with the search
// animation and a Cancel button that stops the walk at its next yield.
#include <QDialog>

class QLabel;
class QPushButton;

namespace vv {
class AppState;
namespace platform {
class AviPlayer;
}

class frmlocatefiles : public QDialog {
    Q_OBJECT
public:
    // Made by the folder search, which owns it; Cancel clears the state's SearchFlag.
    explicit frmlocatefiles(AppState& state);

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
    AppState& state_;
    platform::AviPlayer* player_ = nullptr;
    bool loaded_ = false;
};

} // namespace vv
