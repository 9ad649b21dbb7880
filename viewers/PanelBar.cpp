/*
 * Builds a row of sunken plain-text labels, one per given width, packed to the left by a trailing
 * stretch, and lets callers read or set each label by its 1-based number; a number out of range is
 * ignored.
 */
#include "PanelBar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vv {

PanelBar::PanelBar(const QList<int>& widths, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (int w : widths) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // At least the designed width; a longer text widens its panel rather than being cut.
        label->setMinimumWidth(w);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        label->setIndent(2);
        layout->addWidget(label);
        panels_ << label;
    }
    layout->addStretch(1);
}

QLabel* PanelBar::panel(int n) const
{
    // n = 1 gives the first label; 0, negatives and numbers past the count give null, so the
    // setters do nothing and panelText returns an empty string.
    return n >= 1 && n <= panels_.size() ? panels_[n - 1] : nullptr;
}

QString PanelBar::panelText(int n) const
{
    const QLabel* p = panel(n);
    return p ? p->text() : QString();
}

void PanelBar::setPanelText(int n, const QString& text)
{
    if (QLabel* p = panel(n))
        p->setText(text);
}

void PanelBar::setPanelToolTip(int n, const QString& tip)
{
    if (QLabel* p = panel(n))
        p->setToolTip(tip);
}

QSize PanelBar::sizeHint() const
{
    // Height is one line of the bar's font plus 10 pixels; width stays what the layout asks for.
    return {QWidget::sizeHint().width(), fontMetrics().height() + 10};
}

} // namespace vv
