#include "frmSplash.h"

#include "Backgrounds.h"
#include "Info.h"
#include "InfoStyle.h"
#include "badges.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace vv::info {

namespace {
const QColor kBlue = bgrColour(0xFF0000);        // the window
const QColor kPaleBlue = bgrColour(0xFFC0C0);    // labels and the Close button
const QColor kDarkRed = bgrColour(0x000080);
const QColor kDarkText = bgrColour(0x400000);

constexpr int kWidth = 560;
constexpr int kHeight = 352;
} // namespace

frmSplash::frmSplash(Info& owner)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , owner_(owner)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());
    setWindowIcon(appIcon());
    setFixedSize(kWidth, kHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBlue);
    setPalette(pal);

    auto picture = [this](const QString& name, int x, int y) {
        auto* l = new QLabel(this);
        const QPixmap art = infoArt(name);
        l->setPixmap(art);
        l->setGeometry(x < 0 ? (kWidth - art.width()) / 2 : x, y, art.width(), art.height());
        return l;
    };
    Image2 = picture(QStringLiteral("product"), -1, 18);
    Image4 = picture(QStringLiteral("desktop"), 14, 112);
    Image5 = picture(QStringLiteral("photos"), kWidth - 14 - 80, 112);

    auto band = [this](const QString& text, const QFont& font, QColor colour, int y, int h, int w) {
        QLabel* l = styledLabel(this, text, font, colour, kPaleBlue);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setGeometry((kWidth - w) / 2, y, w, h);
        return l;
    };
    const QFont big = designFont("Arial", 15.75);
    // The design's platform line named the systems the program runs on; this one names ours.
    lblPlatform = band(QStringLiteral("for Linux desktops:\nGNOME, KDE, Xfce & more"), big, kDarkRed, 116, 64, 356);
    lblPlatform->setWordWrap(false);
    Label2 = band(QStringLiteral("from"), big, kDarkRed, 186, 28, 80);
    Image3 = picture(QStringLiteral("maker"), -1, 220);
    Label1 = band(QStringLiteral("Vistrel-View 1.0, copyright (c) 2001 Morvane-Software. You may copy and share this program "
                                 "freely; you may not sell it. Questions and ideas: support@morvane-software.com - "
                                 "orders: orders@morvane-software.com"),
                  designFont("Arial", 8.25), kDarkText, 282, 52, 400);
    Label1->setGeometry(16, 286, 410, 52);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setFont(designFont("Arial", 12));
    cmdClose->setGeometry(kWidth - 16 - 100, kHeight - 16 - 34, 100, 34);
    QPalette bp = cmdClose->palette();
    bp.setColor(QPalette::Button, kPaleBlue);
    cmdClose->setPalette(bp);
    cmdClose->setAutoFillBackground(true);
    connect(cmdClose, &QPushButton::clicked, this, &frmSplash::cmdClose_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start(); // enabled in the design

    platform::centreOnScreen(this);
}

void frmSplash::Form_Load()
{
    StartTime = platform::monotonicMs();
    image1_ = QPixmap::fromImage(frmBackgroundPicture());
}

void frmSplash::Timer1_Timer()
{
    // Measured on the monotonic clock: a pass through midnight neither shortens nor lengthens it.
    if (platform::monotonicMs() - StartTime >= kSelfCloseMs)
        unload();
}

void frmSplash::cmdClose_Click()
{
    unload();
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBlue);
    if (!image1_.isNull())
        p.drawPixmap(rect(), image1_); // Image1 stretches the shared picture over the window
    // The fixed dialog border.
    p.setPen(QPen(QColor(20, 24, 60), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}

void frmSplash::closeEvent(QCloseEvent* e)
{
    // A close from the window manager acts as the Close button.
    e->ignore();
    unload();
}

void frmSplash::unload()
{
    // Only while it is the owner's splash: a window already unloaded waits for its deletion.
    if (owner_.splashWindow().ifLoaded() == this)
        owner_.unloadSplash();
}

} // namespace vv::info
