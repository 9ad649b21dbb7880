/*
 * Builds the toolbar as one row of tool buttons from the fixed table kRows, where button n comes
 * from row n - 1, and reports each click by that row's key. toolbarButtonRow clamps its number
 * into range, while button, setButtonVisible and setButtonEnabled ignore numbers outside 1 to
 * kToolbarButtons.
 */
#include "Toolbar.h"

#include "badges.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vv {

namespace {
// Row order is button order. Each row's key names the button's icon and object, and it is the text
// the click signal carries.
const ToolbarButtonRow kRows[kToolbarButtons] = {
    {"Directory", "Select Image Directory", false},
    {"Load", "Load Image File List", false},
    {"Save", "Save Image File List", true},
    {"Exit", "Exit Vistrel Viewer", false},
    {"Copy", "Copy Current Image To The Clipboard", true},
    {"dekorac", "Set Current Image To Wallpaper Centered", true},
    {"dekoras", "Set Current Image To Wallpaper Stretched", true},
    {"dekorat", "Set Current Image To Wallpaper Tiled", true},
    {"dekorar", "Remove Image From Desktop Wallpaper", true},
    {"Previous", "Move To Previous Picture", true},
    {"Next", "Move To Next Picture", true},
    {"color", "Display Color Balance Options", true},
    {"bright", "Display Contrast/Brightness Options", true},
    {"rotate", "Rotate Image Right 90 degrees", true},
    {"zoomdec", "Decrease Zoom Level", true},
    {"zoominc", "Increase Zoom Level", true},
    {"filetype", "Display Program Properties ", false},
    {"zoom", "Display Current Image in Full Screen Viewer", true},
    {"About", "Display Vistrel Viewer About Information", false},
};
} // namespace

const ToolbarButtonRow& toolbarButtonRow(int n)
{
    // Out-of-range numbers are clamped: 0 gives the first row and 99 the last.
    return kRows[std::clamp(n, 1, kToolbarButtons) - 1];
}

Toolbar1::Toolbar1(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    for (int n = 1; n <= kToolbarButtons; ++n) {
        auto* b = new QToolButton(this);
        const QString key = QString::fromLatin1(kRows[n - 1].key);
        b->setObjectName(key);
        b->setIcon(toolbarIcon(key));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(QString::fromLatin1(kRows[n - 1].toolTip));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        // The key is captured by value, so each button emits its own key, not its number.
        connect(b, &QToolButton::clicked, this, [this, key] { emit ButtonClick(key); });
        layout->addWidget(b);
        buttons_[n - 1] = b;
    }
    // The stretch keeps the buttons packed at the left when the bar is wider than they need.
    layout->addStretch(1);
}

QToolButton* Toolbar1::button(int n) const
{
    // Returns null outside 1 to kToolbarButtons, which the two setters below use to ignore such
    // numbers.
    return n >= 1 && n <= kToolbarButtons ? buttons_[n - 1] : nullptr;
}

void Toolbar1::setButtonVisible(int n, bool visible)
{
    if (QToolButton* b = button(n))
        b->setVisible(visible);
}

void Toolbar1::setButtonEnabled(int n, bool enabled)
{
    if (QToolButton* b = button(n))
        b->setEnabled(enabled);
}

} // namespace vv
