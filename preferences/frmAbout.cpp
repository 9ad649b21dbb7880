/*
 * Builds the about box and the link labels in it. HyperLinkLabel shows its caption in the link
 * colour and turns red and underlined while the mouse is over it. It hands its target to
 * platform::openUrl on a left click released inside it, or on Space. frmAbout places every label,
 * picture and button at fixed pixel positions in its constructor; Form_Load sets the title, icon
 * and background picture and centres the box; paintEvent draws that picture and a separator. OK,
 * Esc and the close button all pass through done, which asks the owning Info to unload the box.
 */
#include "frmAbout.h"

#include "Backgrounds.h"
#include "Info.h"
#include "InfoStyle.h"
#include "Site.h"
#include "SystemInfo.h"
#include "badges.h"
#include "platform/Dialogs.h"
#include "platform/Launch.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace vv::info {

namespace {
// The box's fixed size in pixels. The OK and System Info buttons and the separator line are placed
// from kWidth, so a change here moves them too.
constexpr int kWidth = 480;
constexpr int kHeight = 318;
const QColor kLink = QColor(0, 0, 160);
const QColor kLinkHover = QColor(200, 0, 0);
} // namespace

// ---------------------------------------------------------------- hyperlink label

HyperLinkLabel::HyperLinkLabel(const QString& caption, const QUrl& target, QWidget* parent)
    : QLabel(caption, parent)
    , target_(target)
{
    // A caption built from the site or mail address is shown literally and is never read as rich
    // text.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click does not give the label focus, but Tab reaches it so that Space can
    // follow the link.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(target.toString());
    // The label starts in the plain link colour with no underline.
    setHover(false);
}

void HyperLinkLabel::setHover(bool on)
{
    // The palette and the font are copied, changed and set back whole, so the label's other
    // settings are kept.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, on ? kLinkHover : kLink);
    setPalette(pal);
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void HyperLinkLabel::follow()
{
    platform::openUrl(target_);
}

void HyperLinkLabel::enterEvent(QEnterEvent* e)
{
    setHover(true);
    QLabel::enterEvent(e);
}

void HyperLinkLabel::leaveEvent(QEvent* e)
{
    setHover(false);
    QLabel::leaveEvent(e);
}

void HyperLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // The link is followed only when a left-button release lands inside the label, so pressing and
    // then dragging off the label cancels it.
    QLabel::mouseReleaseEvent(e);
    if (rect().contains(e->position().toPoint()) && e->button() == Qt::LeftButton)
        follow();
}

void HyperLinkLabel::keyPressEvent(QKeyEvent* e)
{
    // Space follows the link and is not passed on; every other key goes to QLabel.
    if (e->key() == Qt::Key_Space) {
        follow();
        return;
    }
    QLabel::keyPressEvent(e);
}

// ---------------------------------------------------------------- about box

frmAbout::frmAbout(Info& owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
    , owner_(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - About"));
    setModal(true);
    // With the fixed-size window hint, the user cannot resize the box.
    setFixedSize(kWidth, kHeight);

    Image2 = new QLabel(this);
    Image2->setGeometry(18, 16, 96, 96);
    Image2->setScaledContents(true); // Image2 stretches its picture
    Image2->setPixmap(infoArt(QStringLiteral("emblem")));

    lblTitle = styledLabel(this, QStringLiteral("Vistrel-View"), designFont("Times New Roman", 18, true), Qt::black, QColor());
    lblTitle->setGeometry(130, 16, 330, 34);
    lblVersion = styledLabel(this, QStringLiteral("Version 1.0"), designFont("Arial", 9.75), Qt::black, QColor());
    lblVersion->setGeometry(130, 50, 330, 20);

    lblDescription = styledLabel(this,
                                 QStringLiteral("Vistrel-View shows your pictures in 29 file types, keeps them in lists, "
                                                "puts them on your desktop and runs slide shows. "
                                                "Copyright (c) 2001 Morvane-Software. All rights reserved."),
                                 designFont("Arial", 9.75), bgrColour(0x00FF00), Qt::black);
    lblDescription->setWordWrap(true);
    lblDescription->setMargin(6);
    lblDescription->setGeometry(130, 76, 330, 86);

    Image3 = new QLabel(this);
    const QPixmap maker = infoArt(QStringLiteral("maker"));
    Image3->setPixmap(maker);
    // Image3 takes the picture's own size; it is not stretched like Image2.
    Image3->setGeometry(18, 172, maker.width(), maker.height());

    const QString site = siteAddress();
    const QString mail = supportMailAddress();
    HyperLinkLabel2 = new HyperLinkLabel(QStringLiteral(" Visit Us at: ") + site, QUrl(site), this);
    HyperLinkLabel2->setFont(designFont("Arial", 9.75));
    HyperLinkLabel2->setGeometry(18, 236, 330, 20);
    // The mail link's target gets the mailto: scheme, while its caption shows the bare address.
    HyperLinkLabel1 = new HyperLinkLabel(QStringLiteral("Contact Us at: ") + mail, QUrl(QStringLiteral("mailto:") + mail), this);
    HyperLinkLabel1->setFont(designFont("Arial", 9.75));
    HyperLinkLabel1->setGeometry(18, 262, 330, 20);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    // The buttons stand 18 px from the right edge, at x = 480 - 18 - 110 = 352.
    cmdOK->setGeometry(kWidth - 18 - 110, 226, 110, 28);
    cmdOK->setDefault(true); // Enter; Esc reaches reject(), which closes it the same way
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setGeometry(kWidth - 18 - 110, 262, 110, 28);
    cmdSysInfo->setAutoDefault(false);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

void frmAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + platform::appTitle());
    setWindowIcon(appIcon());
    // image1_ is what paintEvent draws. Because every load is a fresh box, each showing takes the
    // background picture as it is at that moment.
    image1_ = QPixmap::fromImage(frmBackgroundPicture());
    platform::centreOnScreen(this);
}

void frmAbout::cmdOK_Click()
{
    // accept() reaches done(), which unloads the box.
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo(this);
}

void frmAbout::done(int result)
{
    // OK, Enter, Esc and the window's close all unload it; the next showing loads it afresh.
    QDialog::done(result);
    // QDialog::done runs first, so the result is set and the box is hidden before it is unloaded.
    // The owner unloads only when its loaded about box is still this one.
    if (owner_.aboutWindow().ifLoaded() == this)
        owner_.unloadAbout();
}

void frmAbout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, image1_); // Image1 covers the window with the shared picture
    // Line1: the separator above the links.
    p.setPen(QPen(Qt::white, 2));
    // A 2 px white line from x 18 to 340 at y 224, just above the OK button's top at 226.
    p.drawLine(18, 224, kWidth - 140, 224);
}

} // namespace vv::info
