#include "frmTip.h"

#include "Backgrounds.h"
#include "Info.h"
#include "InfoStyle.h"
#include "badges.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vv::info {

namespace {
constexpr int kWidth = 470;
constexpr int kHeight = 250;
} // namespace

QString frmTip::tipsFile()
{
    const QString found = platform::findAsset(kTipsFileName);
    return found.isEmpty() ? platform::programFolder() + kTipsFileName : found;
}

frmTip::frmTip(Info& owner)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
    , owner_(owner)
{
    // Kept above the other windows (set before the first show, as the window manager needs).
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - Tip of the Day"));
    setFixedSize(kWidth, kHeight);

    Picture1 = new QWidget(this);
    Picture1->setGeometry(14, 14, 330, 186);
    Picture1->setAutoFillBackground(true);
    QPalette white = Picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(white);
    auto* bulb = new QLabel(Picture1);
    bulb->setPixmap(infoArt(QStringLiteral("bulb")));
    bulb->setGeometry(10, 10, 40, 40);
    Label1 = styledLabel(Picture1, QStringLiteral("Did you know..."), designFont("Arial", 12, true), Qt::black, QColor());
    Label1->setGeometry(60, 18, 260, 26);
    lblTipText = styledLabel(Picture1, QString(), designFont("Arial", 9.75), Qt::black, Qt::white);
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setGeometry(60, 56, 260, 122);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(kWidth - 14 - 106, 14, 106, 28);
    cmdOK->setDefault(true); // Enter; Esc reaches reject(), which closes it the same way
    connect(cmdOK, &QPushButton::clicked, this, &frmTip::cmdOK_Click);
    cmdNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    cmdNextTip->setGeometry(kWidth - 14 - 106, 50, 106, 28);
    cmdNextTip->setAutoDefault(false);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::cmdNextTip_Click);
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setGeometry(14, 212, 330, 24);
    chkLoadTipsAtStartup->setChecked(false); // not ticked in the design
    connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this, &frmTip::chkLoadTipsAtStartup_Click);

    platform::centreOnScreen(this);
}

bool frmTip::Form_Load()
{
    setWindowIcon(appIcon());
    image1_ = QPixmap::fromImage(frmBackgroundPicture());

    const std::optional<int> show = readShowTipsAtStartup();
    if (!show)
        return true; // a stored switch that is not a number: shown as far as it was prepared
    if (*show == 0) {
        unload();
        return false;
    }
    chkLoadTipsAtStartup->setChecked(true);
    chkLoadTipsAtStartup_Click(); // the tick stores "1", as its click handler does

    if (!tips.LoadTips(tipsFile()))
        tips.tipText = missingTipsText();
    showTipText();
    return true;
}

void frmTip::showTipText()
{
    // The file's text is shown as it is; its line breaks are written CR LF.
    QString text = tips.tipText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblTipText->setText(text);
}

void frmTip::cmdOK_Click()
{
    accept();
}

void frmTip::cmdNextTip_Click()
{
    tips.ShowRandomTip();
    showTipText();
}

void frmTip::chkLoadTipsAtStartup_Click()
{
    storeShowTipsAtStartup(chkLoadTipsAtStartup->isChecked());
}

void frmTip::done(int result)
{
    // OK, Enter, Esc and the window's close all unload it; the next showing reads the file again.
    QDialog::done(result);
    unload();
}

void frmTip::unload()
{
    if (owner_.tipWindow().ifLoaded() == this)
        owner_.unloadTip();
}

void frmTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, image1_);
}

} // namespace vv::info
