/*
 * StatusBar1 draws seven panels whose widths come from design widths in twips. Each panel holds a
 * text and an optional picture. A one-second timer, running only while the bar is shown, keeps the
 * date and time panels current. StatusBar fills panels 2 and 3 from a path: with measure on, it
 * reads the picture's size and colour depth from the engine window, stores them in the state and
 * shows them, then sets panel 2's file-type badge from the path's last four characters.
 */
#include "StatusBar.h"

#include "Dekora2.h"
#include "EngineWindow.h"
#include "Paths.h"
#include "AppState.h"
#include "badges.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

namespace vv {

namespace {
// Design widths in twips (15 twips a pixel).
constexpr int kPanelTwips[StatusBar1::kPanelCount] = {1300, 4300, 1700, 600, 1020, 1005, 1440};

// Lower-case extensions with their dot. A match gives the badge name in upper case without the
// dot, so ".png" gives "PNG".
const char* const kBadgeKeys[] = {".art", ".bmp", ".cur", ".cut", ".dib", ".emf", ".gem", ".gif", ".hrz", ".ico",
                                  ".iff", ".img", ".jpg", ".lbm", ".mac", ".msp", ".pbm", ".pcx", ".pgm", ".pic",
                                  ".png", ".pnm", ".ppm", ".ras", ".rle", ".tga", ".tif", ".wmf", ".wpg"};
} // namespace

StatusBar1::StatusBar1(QWidget* parent)
    : QWidget(parent)
{
    QFont f = font();
    f.setPixelSize(10);
    setFont(f);
    text_[0] = QStringLiteral("Current Image:");
    setToolTip(text_[0]);
    // The timer is not started here; showEvent starts it.
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &StatusBar1::tick);
    // Fills the date and time panels at once, so they are not empty before the first showing.
    tick();
}

QSize StatusBar1::sizeHint() const
{
    return QSize(626, 20);
}

QString StatusBar1::panelText(int panel) const
{
    return panel >= 1 && panel <= kPanelCount ? text_[panel - 1] : QString();
}

void StatusBar1::setPanelText(int panel, const QString& text)
{
    // Out-of-range numbers are ignored. An unchanged text causes no repaint, so tick's call every
    // second repaints only when the date or time text changes.
    if (panel < 1 || panel > kPanelCount || text_[panel - 1] == text)
        return;
    text_[panel - 1] = text;
    update(panelRect(panel));
}

QPixmap StatusBar1::panelPicture(int panel) const
{
    return panel >= 1 && panel <= kPanelCount ? picture_[panel - 1] : QPixmap();
}

void StatusBar1::setPanelPicture(int panel, const QPixmap& picture)
{
    if (panel < 1 || panel > kPanelCount)
        return;
    // Always stored and repainted; a null pixmap clears the panel's picture.
    picture_[panel - 1] = picture;
    update(panelRect(panel));
}

QRect StatusBar1::panelRect(int panel) const
{
    // x is the sum of the earlier panels' whole-pixel widths. Panel 3 starts at 1300/15 + 4300/15
    // = 86 + 286 = 372 and is 1700/15 = 113 wide. The panel must be 1 to kPanelCount.
    int x = 0;
    for (int i = 0; i < panel - 1; ++i)
        x += kPanelTwips[i] / 15;
    int w = kPanelTwips[panel - 1] / 15;
    if (panel == kPanelCount)
        w = std::max(w, width() - x); // the last panel takes the rest of the bar
    return QRect(x, 0, w, height());
}

void StatusBar1::tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The locale's short date; the C locale's own spells the month and would not fit the panel.
    const QLocale locale;
    const QString date = locale.language() == QLocale::C ? now.date().toString(QStringLiteral("dd/MM/yy"))
                                                         : locale.toString(now.date(), QLocale::ShortFormat);
    setPanelText(5, date);
    setPanelText(6, QLocale().toString(now.time(), QLocale::ShortFormat));
}

void StatusBar1::showEvent(QShowEvent*)
{
    // Refreshed before the timer starts, so the values are not up to a second old after the bar
    // was hidden.
    tick();
    clock_->start();
}

void StatusBar1::hideEvent(QHideEvent*)
{
    clock_->stop();
}

void StatusBar1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int panel = 1; panel <= kPanelCount; ++panel) {
        // Inset so that neighbouring panels' bevels do not touch.
        const QRect r = panelRect(panel).adjusted(1, 1, -2, -2);
        // A sunken bevel per panel.
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        QRect inner = r.adjusted(2, 1, -1, -1);
        const QPixmap& pic = picture_[panel - 1];
        if (!pic.isNull()) {
            // The badge is scaled to the bar's height, aspect kept.
            const int h = inner.height();
            // A 32 x 16 badge in an inner height of 14 is drawn 28 wide; a picture of zero height
            // is drawn square.
            const int w = pic.height() > 0 ? pic.width() * h / pic.height() : h;
            p.drawPixmap(QRect(inner.left(), inner.top(), w, h), pic);
            inner.setLeft(inner.left() + w + 3);
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(text_[panel - 1], Qt::ElideRight, inner.width()));
    }
}

void StatusBar::UpdateStatusBar(const QString& text, int measure)
{
    StatusBar1* bar = main_.StatusBar1;
    const QString t = ProperCasePath(text);
    QString panel2, panel3;
    if (measure != 0) {
        const PictureInfo info = GetImageInfo(engineWindow_.Picture1);
        AppState& state = state_;
        state.ImageWidth = info.width;
        state.ImageHeight = info.height;
        state.ColorDepth = info.colorDepth;
        panel2 = FileNameOnly(t);
        // For example "640 X 480 X 24"; the depth shows up to 7 significant digits.
        panel3 = QStringLiteral("%1 X %2 X %3").arg(info.width).arg(info.height).arg(QString::number(double(info.colorDepth), 'g', 7));
    } else {
        // With measure off, panel 2 gets the full text, panel 3 is cleared and the state's size
        // and depth stay as they were.
        panel2 = t;
    }
    bar->setPanelText(2, panel2);
    bar->setPanelText(3, panel3);
    // Empty text leaves the badge as it is. Taking four characters matches "x.jpg" as ".jpg", but
    // "x.jpeg" gives "jpeg", which matches no key and clears the badge.
    if (!t.isEmpty())
        ShowFileTypeIcon(t.right(4));
}

void StatusBar::ShowFileTypeIcon(QString ext)
{
    ext = ext.toLower();
    StatusBar1* bar = main_.StatusBar1;
    QPixmap badge;
    for (const char* key : kBadgeKeys) {
        if (ext == QLatin1String(key)) {
            badge = fileTypeBadge(ext.mid(1).toUpper());
            break;
        }
    }
    // A null badge clears panel 2's picture.
    bar->setPanelPicture(2, badge); // no key, or a missing resource: the badge goes
}

} // namespace vv
