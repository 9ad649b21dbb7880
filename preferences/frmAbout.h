#pragma once
// frmAbout: the about box, shown modally by ShowAboutBox (Help > About, the toolbar's About key,
// the tray menu's About). Its two links open through the desktop's opener; "&System Info..."
// starts the system-information tool (SystemInfo.h).
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

class QPushButton;

namespace vv {
class Info;
}

namespace vv::info {

// A label that shows its caption and opens its target when clicked.
class HyperLinkLabel : public QLabel {
    Q_OBJECT
public:
    HyperLinkLabel(const QString& caption, const QUrl& target, QWidget* parent = nullptr);
    QUrl target() const { return target_; }
    // What a click does: the target goes to the desktop's opener.
    void follow();

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void setHover(bool on);
    QUrl target_;
};

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Made and loaded by its owner on first use; a close unloads it.
    explicit frmAbout(Info& owner);

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    HyperLinkLabel* HyperLinkLabel2 = nullptr;  // the web site
    HyperLinkLabel* HyperLinkLabel1 = nullptr;  // the support mail address
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void done(int result) override;

private:
    Info& owner_;
    QPixmap image1_;
};

} // namespace vv::info
