#pragma once
// frmSplash: the splash screen. Start-up shows it while the program loads (at least 5 seconds)
// and hides it; its own timer unloads it 10 seconds after it was loaded. Shown again from the Help
// menu, it stays until its Close button is clicked.
#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace vv {
class Info;
}

namespace vv::info {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    // Made and loaded (Form_Load) by its owner on first use; stays until the owner unloads it
    // (its own timer, its Close button).
    explicit frmSplash(Info& owner);

    // The self-close time after the load.
    static constexpr qint64 kSelfCloseMs = 10000;

    void Form_Load();
    void Timer1_Timer();
    void cmdClose_Click();

    qint64 StartTime = 0;   // the monotonic clock at the load, in milliseconds

    QTimer* Timer1 = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    void unload();
    Info& owner_;
    QPixmap image1_;
};

} // namespace vv::info
