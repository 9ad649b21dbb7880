/*
 * A small, fixed-size, non-modal, topmost window shown during a folder search: an animated clip, a
 * message and a Cancel button. The clip is opened once, on the first show, played while the window
 * is visible and stopped when it hides. Cancel, Esc and a window close all clear SearchFlag in the
 * shared state and only hide the window, so it can be shown again.
 */
#include "SearchProgress.h"

#include "AppState.h"

#include "FolderSearch.h"
#include "platform/AppPaths.h"
#include "platform/AviPlayer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace vv {

namespace {
// Side in pixels of the square label the clip frames are drawn in.
constexpr int kClipSide = 64;
}

frmlocatefiles::frmlocatefiles(AppState& state)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint
                           | Qt::WindowStaysOnTopHint) // topmost is set before the first show
    , state_(state)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - Searching"));
    setModal(false);
    setFixedSize(360, 110);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0)); // the clip's own background
    setPalette(pal);
    setAutoFillBackground(true);

    Animation1 = new QLabel(this);
    Animation1->setGeometry(12, 12, kClipSide, kClipSide);
    Animation1->setAlignment(Qt::AlignCenter);

    Label1 = new QLabel(QStringLiteral("Vistrel-View is scanning the selected Drive and Folder(s) for graphic image files."), this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(15); // 11.25 points at 96 dots per inch
    Label1->setFont(f);
    Label1->setGeometry(88, 8, 262, 60);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Centres the 90-pixel button under the 262-pixel label: x = 88 + 86 = 174.
    CancelButton->setGeometry(88 + (262 - 90) / 2, 74, 90, 26);
    connect(CancelButton, &QPushButton::clicked, this, &frmlocatefiles::CancelButton_Click);

    player_ = new platform::AviPlayer(this);
    // Each frame the player produces replaces the label's pixmap.
    connect(player_, &platform::AviPlayer::frameChanged, this, [this](const QImage& frame) {
        Animation1->setPixmap(QPixmap::fromImage(frame));
    });
}

QString frmlocatefiles::animationPath()
{
    const QString local = platform::findAsset(QStringLiteral("findcomp.avi"));
    // An empty result from findAsset falls back to the built-in resource.
    return local.isEmpty() ? QStringLiteral(":/animation/findcomp.avi") : local;
}

void frmlocatefiles::Form_Load()
{
    // Set first, so later shows skip loading and centring.
    loaded_ = true;
    // A clip that is missing or unreadable leaves the square empty; label and Cancel still work.
    if (!player_->open(animationPath()) && animationPath() != QLatin1String(":/animation/findcomp.avi"))
        player_->open(QStringLiteral(":/animation/findcomp.avi"));
}

void frmlocatefiles::showEvent(QShowEvent* e)
{
    // First show only: loads the clip and centres the window on the primary screen's available
    // area.
    if (!loaded_) {
        Form_Load();
        if (const QScreen* s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(e);
    // Started on every show, matching the stop in hideEvent.
    player_->play();
}

void frmlocatefiles::hideEvent(QHideEvent* e)
{
    player_->stop();
    QDialog::hideEvent(e);
}

void frmlocatefiles::CancelButton_Click()
{
    // The window is hidden, not destroyed; clearing SearchFlag is all the cancel does to the
    // shared state.
    state_.SearchFlag = false;
    hide();
}

void frmlocatefiles::reject()
{
    CancelButton_Click(); // Esc stops the search like the button
}

void frmlocatefiles::closeEvent(QCloseEvent* e)
{
    // The window has no close box; a window manager's close still only cancels and hides.
    e->ignore();
    CancelButton_Click();
}

} // namespace vv
