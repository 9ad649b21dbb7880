/*
 * Lays out, paints and wires up the options dialog's own controls. SSTab keeps two parallel lists,
 * one of TabHeader buttons and one of pages. A header's click calls setTab with the index captured
 * when that tab was added; setTab checks that header and shows only its page, and relayout places
 * the headers in rows with every page over the one pageRect. UpDown turns its two auto-repeating
 * arrows into stepped(+1) or stepped(-1), and ColorSwatch pairs a press with a release before it
 * emits clicked.
 */
#include "OptionsControls.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>

namespace vv {

// ---------------------------------------------------------------- tab header

TabHeader::TabHeader(const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(caption); // registers the Alt shortcut of the "&" letter
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::TabFocus);
}

QSize TabHeader::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 24, 24};
}

void TabHeader::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.text = text();
    // Every header is drawn as a middle tab, so no tab gets the end-of-row shape even at the ends
    // of a row.
    opt.position = QStyleOptionTab::Middle;
    if (isChecked())
        opt.state |= QStyle::State_Selected;
    if (hasFocus())
        opt.state |= QStyle::State_HasFocus;
    p.drawControl(QStyle::CE_TabBarTab, opt);
}

// ---------------------------------------------------------------- tab control

SSTab::SSTab(int tabsPerRow, QWidget* parent)
    : QWidget(parent)
    , tabsPerRow_(std::max(1, tabsPerRow))
{
}

int SSTab::addTab(QWidget* page, const QString& caption)
{
    const int index = count();
    auto* header = new TabHeader(caption, this);
    // The index captured here is the header's position in both headers_ and pages_.
    connect(header, &QAbstractButton::clicked, this, [this, index] { setTab(index); });
    headers_.append(header);
    page->setParent(this);
    page->setAutoFillBackground(true);
    page->hide();
    pages_.append(page);
    // The first tab added becomes current, and setTab then emits Click(-1) because no tab was
    // current before.
    if (current_ < 0)
        setTab(index);
    relayout();
    return index;
}

void SSTab::setTab(int index)
{
    if (index < 0 || index >= count())
        return;
    const int previous = current_;
    current_ = index;
    for (int i = 0; i < count(); ++i) {
        headers_[i]->setChecked(i == index);
        pages_[i]->setVisible(i == index);
    }
    // Click reports the tab that was left, not the one chosen; choosing the current tab again
    // emits nothing.
    if (previous != index)
        emit Click(previous);
}

TabHeader* SSTab::tabHeader(int index) const
{
    return index >= 0 && index < count() ? headers_[index] : nullptr;
}

QWidget* SSTab::page(int index) const
{
    return index >= 0 && index < count() ? pages_[index] : nullptr;
}

QRect SSTab::pageRect() const
{
    // Rows round up: 7 tabs at 3 a row give 3 rows, so the page area starts at 72; with no tabs
    // one row is still kept.
    const int rows = (count() + tabsPerRow_ - 1) / tabsPerRow_;
    const int top = std::max(1, rows) * kTabHeight;
    return QRect(0, top, width(), height() - top).adjusted(2, 2, -2, -2);
}

void SSTab::relayout()
{
    // With width 301 and 3 tabs a row, w is 100 and the third column spans 200 to 301; a short
    // last row keeps tabs of width w and leaves the rest of the row blank.
    const int w = width() / tabsPerRow_;
    for (int i = 0; i < count(); ++i) {
        const int row = i / tabsPerRow_, col = i % tabsPerRow_;
        // The last tab of a row takes what the division left over.
        const int right = col == tabsPerRow_ - 1 ? width() : (col + 1) * w;
        headers_[i]->setGeometry(col * w, row * kTabHeight, right - col * w, kTabHeight);
        pages_[i]->setGeometry(pageRect());
    }
}

void SSTab::resizeEvent(QResizeEvent*)
{
    relayout();
}

void SSTab::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = pageRect().adjusted(-2, -2, 2, 2);
    frame.shape = QTabBar::RoundedNorth;
    p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

// ---------------------------------------------------------------- up-down

UpDown::UpDown(QWidget* parent)
    : QWidget(parent)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // Arrows take no focus, so the text box beside them keeps it while they are pressed;
    // auto-repeat sends clicked again for as long as a button is held.
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

void UpDown::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower arrow takes the odd pixel: a height of 21 gives 10 and 11.
    down_->setGeometry(0, half, width(), height() - half);
}

// ---------------------------------------------------------------- colour swatch

ColorSwatch::ColorSwatch(const QColor& colour, QWidget* parent)
    : QLabel(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour.isValid() ? colour : pal.color(QPalette::Button));
    setPalette(pal);
}

void ColorSwatch::mousePressEvent(QMouseEvent* e)
{
    // A press with any other button clears the flag, so a later left release is not a click.
    pressed_ = e->button() == Qt::LeftButton;
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* e)
{
    // A click is a press and a release on the swatch, as on a button.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

} // namespace vv
