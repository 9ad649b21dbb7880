#pragma once
// frmTip: tips of the day. Start-up shows it modally unless the user switched the tips off (its
// load then unloads it); Help > "&Tip of the Day" switches them on and shows it modeless. It stays
// above the program's other windows while shown.
#include "TipsOfTheDay.h"

#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vv {
class Info;
}

namespace vv::info {

class frmTip : public QDialog {
    Q_OBJECT
public:
    // Made by its owner on first use, then loaded (Info::loadTipWindow).
    explicit frmTip(Info& owner);

    // The load: false when the window unloaded itself.
    bool Form_Load();
    void cmdOK_Click();
    void cmdNextTip_Click();
    void chkLoadTipsAtStartup_Click();

    // The tips file the window reads: the first asset folder that holds it, else the program
    // folder (where the missing-file text tells the user to put it).
    static QString tipsFile();

    TipsOfTheDay tips;

    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblTipText = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QCheckBox* chkLoadTipsAtStartup = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void done(int result) override;

private:
    void showTipText();
    void unload();
    Info& owner_;
    QPixmap image1_;
};

} // namespace vv::info
