/*
 * Shows three web page views on tabs, under a black strip that holds the heading and the address
 * box. The constructor builds only the strip, the tab pages and the caption timer. Form_Load runs
 * on the first setTab: it creates the views from the web engine module, or labels the pages when
 * the module is missing, lays everything out, and sends each view to its start address.
 * Form_Resize and placeViews size and centre the views again on every window or page resize. The
 * timer polls each view's Busy and title through BrowserCaption, and closing the window unloads it
 * through its owner.
 */
#include "frmBrowser.h"

#include "Info.h"
#include "InfoStyle.h"
#include "Site.h"
#include "WebEngine.h"
#include "badges.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vv::info {

namespace {
// Converts the design's twips to pixels at 15 twips per pixel, rounded to the nearest: px(675) =
// 45, and px(50) = 3.33, which rounds to 3.
int px(double twips)
{
    return int(std::lround(twips / 15.0));
}

// The strip's height, px(675) = 45 pixels.
constexpr int kStripTwips = 675;
} // namespace

// ---------------------------------------------------------------- caption rule

bool BrowserCaption::next(bool anyBusy, const QString& selectedTitle, QString* caption)
{
    // The text is built on every tick. While any view is busy it is the prefix plus "Working...";
    // otherwise it is the prefix plus the selected page's title, and an empty title leaves the
    // prefix alone.
    const QString text = kPrefix + (anyBusy ? QStringLiteral("Working...") : selectedTitle);
    if (caption)
        *caption = text;
    // set_ makes the first call report a change even when its text equals the empty last_, so the
    // caption is always set once.
    if (set_ && text == last_)
        return false;
    last_ = text;
    set_ = true;
    return true;
}

// ---------------------------------------------------------------- window

frmBrowser::~frmBrowser() = default;

frmBrowser::frmBrowser(Info& owner)
    : QWidget(nullptr, Qt::Window)
    , owner_(owner)
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QString()); // the caption timer sets it
    resize(800, 600);

    picAddress = new QWidget(this);
    picAddress->setAutoFillBackground(true);
    QPalette black = picAddress->palette();
    black.setColor(QPalette::Window, Qt::black);
    picAddress->setPalette(black);
    lblAddress = styledLabel(picAddress, QStringLiteral("Morvane-Software Vistrel-View Online"),
                             designFont("MS Sans Serif", 13.5), bgrColour(0xFFFF00), Qt::black);
    // The label is as wide as its own text and px(330) = 22 pixels high.
    lblAddress->setGeometry(px(50), px(15), lblAddress->sizeHint().width(), px(330));

    // The address box, in the top strip until the load moves it under the heading.
    cboAddress = new QComboBox(picAddress);
    cboAddress->setEditable(true);
    cboAddress->setInsertPolicy(QComboBox::NoInsert); // typed addresses are never followed nor kept
    cboAddress->setEditText(QStringLiteral("(none)"));
    // Until Form_Load moves it, the box stands 12 px to the right of the heading.
    cboAddress->setGeometry(lblAddress->geometry().right() + 12, px(15), 360, px(315));
    // The line edit is filtered so that Return and Enter reach cboAddress_KeyPress through
    // eventFilter.
    cboAddress->lineEdit()->installEventFilter(this);
    connect(cboAddress, &QComboBox::activated, this, [this] { cboAddress_Click(); });

    tabBrowser = new QTabWidget(this);
    const char* captions[3] = {"Morvane-Software Website", "Download Latest Version Of Vistrel-View", "Online Photo Library"};
    for (int i = 0; i < 3; ++i) {
        pages_[i] = new QWidget;
        // Each page is watched so that a resize of the page centres its view again (eventFilter).
        pages_[i]->installEventFilter(this);
        tabBrowser->addTab(pages_[i], QString::fromLatin1(captions[i]));
    }

    timTimer = new QTimer(this);
    // The timer polls every 5 ms, but the caption is written only when its text changes.
    timTimer->setInterval(5);
    connect(timTimer, &QTimer::timeout, this, &frmBrowser::timTimer_Timer);
}

void frmBrowser::setTab(int tab)
{
    // The window loads lazily. An index out of range is clamped: 5 selects tab 2 and -1 selects
    // tab 0.
    if (!loaded_)
        Form_Load();
    tabBrowser->setCurrentIndex(std::clamp(tab, 0, 2));
}

int frmBrowser::tab() const
{
    return tabBrowser->currentIndex();
}

void frmBrowser::Form_Load()
{
    // Every step stands alone: one that cannot be done is passed over.
    loaded_ = true;
    setWindowIcon(appIcon());
    // When the module is missing, brwWebBrowser stays null and each page shows a message instead.
    // Every later use of a view checks for null.
    if (const WebViewModuleApi* module = webViewModule()) {
        // The views are kept to the site's host only when the engine runs without its sandbox.
        onlyHost_ = webEngineUnsandboxed() ? siteHost() : QString();
        for (int i = 0; i < 3; ++i)
            brwWebBrowser[i] = module->create(pages_[i], onlyHost_);
    } else {
        for (QWidget* page : pages_) {
            QLabel* l = styledLabel(page, QStringLiteral("The web engine is not installed."), font(), Qt::black, QColor());
            l->setGeometry(12, 12, 400, 24);
        }
    }
    Form_Resize();
    // This places the box under the heading: y = 1 + 22 + 1 = 24. Its height, px(315) = 21, ends
    // at 45, the bottom of the strip.
    cboAddress->move(px(50), lblAddress->y() + lblAddress->height() + px(15));
    const QString addresses[3] = {StartingAddress0, StartingAddress1, StartingAddress2};
    // The timer starts only when at least one start address is set. A view given an empty address
    // loads nothing, because it turns into an invalid URL.
    if (!addresses[0].isEmpty() || !addresses[1].isEmpty() || !addresses[2].isEmpty()) {
        timTimer->start();
        for (int i = 0; i < 3; ++i)
            if (brwWebBrowser[i])
                brwWebBrowser[i]->Navigate(addresses[i]);
    }
    // Maximising resizes the window, which runs Form_Resize again through resizeEvent.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmBrowser::Form_Resize()
{
    // A minimised window keeps its layout, so a restore finds the old sizes.
    if (isMinimized())
        return;
    // The address strip takes the top of the window as a bar; the tab control fills what is
    // below it with the design's margins (100 twips aside and below), never overlapping the strip.
    // Sizes never go below zero, however small the window.
    const int strip = px(kStripTwips);
    picAddress->setGeometry(0, 0, width(), strip);
    // The tab control starts at max(px(500), 45) = 45. For 800 x 600 it is 787 x 548, and each
    // view is 787 - 27 = 760 by 548 - 40 = 508.
    const int tabTop = std::max(px(500), strip);
    tabBrowser->setGeometry(px(100), tabTop, std::max(0, width() - px(200)), std::max(0, height() - tabTop - px(100)));
    const int viewW = std::max(0, tabBrowser->width() - px(400));
    const int viewH = std::max(0, tabBrowser->height() - px(600));
    for (WebView* view : brwWebBrowser)
        if (view)
            view->widget()->resize(viewW, viewH);
    // The views are centred only after they are resized. A page that is resized later centres its
    // view again through eventFilter.
    placeViews();
}

void frmBrowser::placeViews()
{
    // Each view sits in the middle of its tab page.
    for (int i = 0; i < 3; ++i) {
        if (!brwWebBrowser[i])
            continue;
        QWidget* v = brwWebBrowser[i]->widget();
        // A view larger than its page is clamped to the top-left corner rather than given a
        // negative position.
        v->move(std::max(0, (pages_[i]->width() - v->width()) / 2), std::max(0, (pages_[i]->height() - v->height()) / 2));
    }
}

void frmBrowser::timTimer_Timer()
{
    bool anyBusy = false;
    for (WebView* view : brwWebBrowser)
        anyBusy = anyBusy || (view && view->Busy());
    // The index is clamped so that it always falls within the three views.
    WebView* selected = brwWebBrowser[std::clamp(tabBrowser->currentIndex(), 0, 2)];
    QString caption;
    if (caption_.next(anyBusy, selected ? selected->LocationName() : QString(), &caption))
        setWindowTitle(caption);
}

void frmBrowser::cboAddress_Click()
{
    // The address box has no function.
}

void frmBrowser::cboAddress_KeyPress(int keyAscii)
{
    // 13 is the Enter code that eventFilter passes in.
    if (keyAscii == 13)
        cboAddress_Click();
}

void frmBrowser::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboAddress->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cboAddress_KeyPress(13);
            // Return and Enter are consumed here, so the combo box does not act on them.
            return true;
        }
    }
    if (event->type() == QEvent::Resize && std::find(std::begin(pages_), std::end(pages_), watched) != std::end(pages_))
        placeViews();
    return QWidget::eventFilter(watched, event);
}

void frmBrowser::closeEvent(QCloseEvent* e)
{
    // Closed by the user, the window is unloaded: the next web item loads the pages again.
    QWidget::closeEvent(e);
    // The base close runs first. The owner unloads only when its loaded browser window is still
    // this one.
    if (owner_.browserWindow().ifLoaded() == this)
        owner_.unloadBrowser();
}

} // namespace vv::info
