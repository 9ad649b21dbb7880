#include "Dekora2.h"

#include "DesignFont.h"

#include "Backgrounds.h"
#include "Catalogue.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureLists.h"
#include "Toolbar.h"
#include "PictureDisplay.h"
#include "PixelOps.h"
#include "AppState.h"
#include "CommandTable.h"
#include "StatusBar.h"
#include "badges.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>

#include <utility>

namespace vv {

namespace {
constexpr double kTwipsPerPixel = 15.0;
// The resize rule's distances (twips) that the pane's room above the title band depends on too:
// the title band's top above the window's bottom edge, what the two lists leave of the pane's
// height (beside the selection list's heading), and the gap between the lists.
constexpr double kTitleBandFromBottom = 1605;
constexpr double kListsShortOfPane = 1170;
constexpr double kGapBetweenLists = 930;

int px(double twips)
{
    return int(std::lround(twips / kTwipsPerPixel));
}

} // namespace

// ---------------------------------------------------------------- client area

void ClientArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!alternatePicture.isNull()) {
        p.drawImage(0, 0, alternatePicture);
        return;
    }
    // 128 bands of 4 pixels, dark at the top, across the whole width; below 512 pixels the
    // plain colour shows.
    if (gradient >= 1 && gradient <= 7)
        for (int c = 128, y = 0; c <= 255; ++c, y += 4)
            p.fillRect(0, y, width(), 4, QColor(gradientBandColour(gradient, c)));
}

// ---------------------------------------------------------------- picture pane

PicturePane::PicturePane(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void PicturePane::setImage1Picture(const QImage& picture, const QImage& shown)
{
    picture_ = picture;
    scaled_ = shown;
    update();
}

void PicturePane::setImage1Rect(const QRectF& rect)
{
    if (!scaled_.isNull() && scaled_.size() != QSize(int(std::ceil(rect.width())), int(std::ceil(rect.height()))))
        scaled_ = QImage();
    rect_ = rect;
    update();
}

void PicturePane::setImage1Visible(bool visible)
{
    visible_ = visible;
    update();
}

const QImage& PicturePane::shownPicture()
{
    const int w = int(std::ceil(rect_.width())), h = int(std::ceil(rect_.height()));
    if (scaled_.isNull() && !picture_.isNull() && w > 0 && h > 0) {
        // Scaling once per change keeps repaints cheap; pictures larger than the pane are
        // clipped by it, so never scale past a few times the pane.
        if (qint64(w) * h <= qint64(width() + 2) * (height() + 2) * 4)
            scaled_ = scaledTo(picture_, w, h);
    }
    return scaled_;
}

void PicturePane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // A sunken frame, as the pane always had.
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!visible_ || picture_.isNull() || rect_.isEmpty())
        return;
    p.setClipRect(rect());
    const QImage& shown = shownPicture();
    if (!shown.isNull()) {
        p.drawImage(rect_.topLeft(), shown);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect_, picture_);
    }
}

// ---------------------------------------------------------------- main window

void Dekora2::unloading()
{
    exiting_ = true;
    hide();
}

Dekora2::Dekora2(AppState& state, CommandTable& commands, Catalogue& owner)
    : state_(state), commands_(commands), owner_(owner)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View"));
    setWindowIcon(appIcon());
    buildControls();
    buildMenus();
    // Design client area 9390 x 5640 twips; the minimum outer size is 9500 x 6400 twips.
    client->setMinimumSize(px(9500) - kFrameWidthPx, px(6400) - kFrameHeightPx);
    resize(px(9390), px(5640) + menuBar()->sizeHint().height());
}

Dekora2::~Dekora2()
{
    // The state outlives the window: nothing it announces reaches the window while it goes.
    exiting_ = true;
    state_.disconnect(this);
    state_.displayList.disconnect(this);
    state_.selectionList.disconnect(this);
}

void Dekora2::buildControls()
{
    client = new ClientArea(this);
    setCentralWidget(client);

    const QFont sans = designFont("MS Sans Serif", 8.25);
    const QFont sansBig = designFont("MS Sans Serif", 9.75);
    const QFont arial = designFont("Arial", 8.25);
    const QFont arialBig = designFont("Arial", 9.75);

    auto label = [&](const QString& text, const QFont& font, int l, int t, int w, int h) {
        auto* lbl = new QLabel(text, client);
        lbl->setFont(font);
        lbl->setTextFormat(Qt::PlainText);
        // An ordinary label is opaque: it keeps the window colour over a gradient or the
        // alternate picture, so its black text stays readable.
        lbl->setAutoFillBackground(true);
        // A wider stand-in font would clip the caption: the label takes its text's width.
        lbl->setGeometry(px(l), px(t), std::max(px(w), lbl->sizeHint().width()), px(h));
        return lbl;
    };
    auto button = [&](const QString& text, const QFont& font, int l, int t, int w, int h) {
        auto* b = new QPushButton(text, client);
        b->setFont(font);
        b->setGeometry(px(l), px(t), px(w), px(h));
        return b;
    };
    auto list = [&](int l, int t, int w, int h) {
        auto* lst = new ListBox(client);
        lst->setFont(sans);
        lst->setGeometry(px(l), px(t), px(w), px(h));
        return lst;
    };

    Toolbar1 = new vv::Toolbar1(client);
    Toolbar1->setGeometry(0, 0, px(9390), px(540));
    connect(Toolbar1, &Toolbar1::ButtonClick, this, &Dekora2::Toolbar1_ButtonClick);

    Picture1 = new PicturePane(client);
    Picture1->setGeometry(px(4200), px(600), px(5055), px(3850));

    lblSelectionList = label(QStringLiteral("Selection List"), sans, 90, 600, 975, 240);
    LstLeft = list(90, 840, 3945, 840);
    cmdRightOne = button(QStringLiteral("Add O&ne"), arial, 210, 2220, 1125, 300);
    cmdLeftOne = button(QStringLiteral("Remove &One"), arial, 1365, 2220, 1230, 300);
    cmdRightAll = button(QStringLiteral("&Add All"), arial, 210, 2520, 1125, 300);
    cmdLeftAll = button(QStringLiteral("&Remove All"), arial, 1365, 2520, 1230, 300);
    lblCountLabel = label(QStringLiteral("Files in List:"), sans, 2700, 2130, 1335, 255);
    lblCount = label(QStringLiteral("0"), sansBig, 2700, 2385, 1335, 255);
    lblItemUseLabel = label(QStringLiteral("Item In Use:"), sans, 2700, 2670, 1335, 255);
    CurrentPicture = label(QString(), sansBig, 2700, 2930, 1335, 255);
    lblDisplayList = label(QStringLiteral("Display List"), sans, 90, 3000, 1095, 240);
    LstRight = list(90, 3240, 3945, 1230);
    cmdUp = button(QStringLiteral("Move Up"), arialBig, 720, 4485, 1290, 255);
    cmdDown = button(QStringLiteral("Move Down"), arialBig, 2040, 4485, 1290, 255);
    txtPrgTitle = label(QString(), sans, 90, 4800, 3945, 510);
    txtPrgTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    StatusBar1 = new vv::StatusBar1(client);
    StatusBar1->setGeometry(0, px(5340), px(9390), px(300));

    // The window shows the state's two lists; a window made anew starts with both empty.
    AppState& state = state_;
    state.displayList.clear();
    state.selectionList.clear();
    state.clearCurrentPicture();
    LstLeft->setList(&state.selectionList);
    LstRight->setList(&state.displayList);
    // The count label shows the number of entries; nobody reads it back.
    connect(&state.displayList, &PictureListModel::countChanged, lblCount,
            [this](int count) { lblCount->setText(QString::number(count)); });
    connect(&state, &AppState::currentPictureChanged, CurrentPicture, [this](int position) {
        CurrentPicture->setText(position < 0 ? QString() : QString::number(position));
    });
    // The selection rule: any selection of a display entry shows it, whichever way it comes.
    connect(&state.displayList, &PictureListModel::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            LstRight_Click();
    });
    // The selection list's selection changes only by the user (click or keys): each change
    // previews the entry. A click on the entry already selected previews it again.
    connect(&state.selectionList, &PictureListModel::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        leftPreviewed_ = true;
        owner_.lists().PreviewSelectionEntry();
    });
    connect(LstLeft, &QAbstractItemView::clicked, this, [this] {
        if (!std::exchange(leftPreviewed_, false))
            owner_.lists().PreviewSelectionEntry();
    });
    LstLeft->viewport()->installEventFilter(this);
    state.setZoomStep(4); // a window made anew shows 100 %, as its menu does
    LstRight->installEventFilter(this);

    // The lists' double clicks and the six buttons run the lists' procedures: the catalogue
    // wires them.

    // The design's names, for whoever looks the controls up.
    const std::pair<QWidget*, const char*> names[] = {
        {Toolbar1, "Toolbar1"}, {Picture1, "Picture1"}, {lblSelectionList, "lblSelectionList"}, {LstLeft, "LstLeft"},
        {cmdRightOne, "cmdRightOne"}, {cmdLeftOne, "cmdLeftOne"}, {cmdRightAll, "cmdRightAll"}, {cmdLeftAll, "cmdLeftAll"},
        {lblCountLabel, "lblCountLabel"}, {lblCount, "lblCount"}, {lblItemUseLabel, "lblItemUseLabel"},
        {CurrentPicture, "CurrentPicture"}, {lblDisplayList, "lblDisplayList"}, {LstRight, "LstRight"}, {cmdUp, "cmdUp"},
        {cmdDown, "cmdDown"}, {txtPrgTitle, "txtPrgTitle"}, {StatusBar1, "StatusBar1"}};
    for (const auto& [control, name] : names)
        control->setObjectName(QString::fromLatin1(name));

    // Keyboard order of the design.
    const QList<QWidget*> order = {LstLeft, cmdRightOne, cmdLeftOne, cmdRightAll, cmdLeftAll, cmdUp, cmdDown, LstRight};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void Dekora2::buildMenus()
{
    CommandTable& commands = commands_;
    menus.build(menuBar(), commands);
    // The zoom marks show the state's zoom step.
    connect(&state_, &AppState::zoomStepChanged, this, &Dekora2::showZoomStep);
    auto on = [&commands](const char* name, std::function<void()> handler) { commands.add(QString::fromLatin1(name), std::move(handler)); };
    on("mnuFileExit", [this] { mnuFileExit_Click(); });
    on("mnuEditToolBar", [this] { mnuEditToolBar_Click(); });
    on("mnuEditStatusBar", [this] { mnuEditStatusBar_Click(); });
    for (int i = 1; i <= 11; ++i)
        commands.add(QStringLiteral("mnuEditZoomLevel(%1)").arg(i), [this, i] { mnuEditZoomLevel_Click(i); });

    commands.add(command::Exit, [this] { owner_.ExitProgram(); });
    commands.add(QStringLiteral("zoomdec"), [this] { zoomStep(-1); });
    commands.add(QStringLiteral("zoominc"), [this] { zoomStep(+1); });
}

bool Dekora2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LstLeft->viewport() && event->type() == QEvent::MouseButtonPress)
        leftPreviewed_ = false; // a new click: nothing previewed by it yet
    // Enter in the display list opens the selected entry.
    if (watched == LstRight && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            LstRight->setFocus();
            owner_.lists().OpenDisplayListEntry();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Dekora2::Toolbar1_ButtonClick(const QString& key)
{
    // The button's key names its command. Keys compare exactly; a key without a command does
    // nothing.
    commands_.run(key);
}

void Dekora2::zoomStep(int delta)
{
    const int next = state_.zoomStep() + delta;
    if (next < 1 || next > 11)
        return; // already at 25 % or 500 %
    mnuEditZoomLevel_Click(next);
}

void Dekora2::showZoomStep(int step)
{
    for (int i = 1; i <= 11; ++i)
        menus.setChecked(QStringLiteral("mnuEditZoomLevel(%1)").arg(i), i == step);
}

void Dekora2::mnuEditToolBar_Click()
{
    // The bar's band stays where it is: nothing else moves.
    const bool show = !Toolbar1->isVisible();
    Toolbar1->setVisible(show);
    menus.setChecked(QStringLiteral("mnuEditToolBar"), show);
}

void Dekora2::mnuEditStatusBar_Click()
{
    const bool show = !StatusBar1->isVisible();
    StatusBar1->setVisible(show);
    menus.setChecked(QStringLiteral("mnuEditStatusBar"), show);
}

void Dekora2::stopSlideShow()
{
    state_.StopSlideShowRequest = true;
    commands_.run(command::StopSlideShow);
}

bool Dekora2::hideWhenMinimised() const
{
    return state_.trayIconShown && QSystemTrayIcon::isSystemTrayAvailable();
}

void Dekora2::showInState(Qt::WindowState state)
{
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | state);
    show();
}

void Dekora2::minimise()
{
    // Where minimising would hide the window anyway, it is hidden at once. Asking the window
    // manager to iconify it first leaves an iconic start hint on it (X11), and a later Restore
    // would map it as an icon, which then hides it again.
    if (hideWhenMinimised())
        hide();
    else
        setWindowState(windowState() | Qt::WindowMinimized);
}

int Dekora2::mainWindowState() const
{
    // Hidden, the window is minimised to the tray.
    if (isMinimized() || !isVisible())
        return 1;
    return isMaximized() ? 2 : 0;
}

void Dekora2::setGradient(int index, bool clear)
{
    if (clear || index != 0)
        client->gradient = index;
    client->update();
}

void Dekora2::setAlternateBackground(const QImage& picture)
{
    client->alternatePicture = picture;
    client->update();
}

int Dekora2::outerWidthTwips() const
{
    return (client->width() + kFrameWidthPx) * 15;
}

int Dekora2::outerHeightTwips() const
{
    return (client->height() + kFrameHeightPx) * 15;
}

double Dekora2::paneHeightRoom(double outerHeightTwips) const
{
    // The 4:3 pane was made for 4:3 screens: on a wide or short window it would push the pane and
    // the left column, whose lists grow with the pane, past the title band and the client area.
    // The room is the pane height at which the column (selection list, gap, display list, Move
    // buttons) ends on the title band's top; one pixel is kept for the roundings to whole pixels.
    const double titleTop = outerHeightTwips - kTitleBandFromBottom;
    const double column = (LstLeft->y() - lblSelectionList->height() + lblDisplayList->height() + cmdUp->height())
                              * kTwipsPerPixel
                          - kListsShortOfPane + kGapBetweenLists;
    return titleTop - column - kTwipsPerPixel;
}

void Dekora2::Form_Resize()
{
    if (inResize_ || isMinimized())
        return;
    inResize_ = true;
    setCursor(Qt::WaitCursor);
    const double outerW = outerWidthTwips();
    const double outerH = outerHeightTwips();

    // Lay out in twips; each control is read back after it is set.
    auto setTop = [](QWidget* w, double twips) { w->move(w->x(), px(twips)); };
    auto setHeight = [](QWidget* w, double twips) { w->resize(w->width(), px(twips)); };
    auto top = [](QWidget* w) { return w->y() * kTwipsPerPixel; };
    auto height = [](QWidget* w) { return w->height() * kTwipsPerPixel; };

    const double paneLeft = Picture1->x() * kTwipsPerPixel;
    Picture1->resize(px(outerW - paneLeft - 240), Picture1->height());
    setHeight(Picture1, std::min(Picture1->width() * kTwipsPerPixel * 0.75, paneHeightRoom(outerH)));
    setHeight(LstLeft, (height(Picture1) - height(lblSelectionList) - kListsShortOfPane) / 2);
    setTop(lblDisplayList, top(LstLeft) + height(LstLeft) + kGapBetweenLists);
    setTop(LstRight, top(lblDisplayList) + height(lblDisplayList));
    setHeight(LstRight, height(LstLeft));
    setTop(cmdUp, top(LstRight) + height(LstRight));
    setTop(cmdDown, top(cmdUp));
    setTop(cmdRightOne, top(LstLeft) + height(LstLeft) + 160);
    setTop(cmdLeftOne, top(cmdRightOne));
    setTop(cmdRightAll, top(cmdRightOne) + height(cmdRightOne));
    setTop(cmdLeftAll, top(cmdRightAll));
    setTop(lblCountLabel, top(LstLeft) + height(LstLeft) + 60);
    setTop(lblCount, top(lblCountLabel) + 255);
    setTop(lblItemUseLabel, top(lblCount) + 285);
    setTop(CurrentPicture, top(lblItemUseLabel) + 260);
    setTop(txtPrgTitle, outerH - kTitleBandFromBottom);

    // The bars follow the client width by their alignment.
    Toolbar1->setGeometry(0, 0, client->width(), Toolbar1->height());
    StatusBar1->setGeometry(0, client->height() - StatusBar1->height(), client->width(), StatusBar1->height());

    state_.CurrentFile = LstRight->selectedText();
    if (state_.CurrentFile.isEmpty()) {
        Picture1->setImage1Rect(QRectF(0, 0, Picture1->width(), Picture1->height()));
    } else {
        owner_.display().DrawPicture(state_.CurrentFile, 0, owner_.display().GetZoomFactor());
    }
    unsetCursor();
    inResize_ = false;
}

void Dekora2::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (AlreadyActivated)
        Form_Resize();
}

void Dekora2::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized() && hideWhenMinimised())
        hide();
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && AlreadyActivated)
        Form_Activate();
}

void Dekora2::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The first activation's one-time steps run after the first show: without a window
    // manager, activation may never come.
    if (!AlreadyActivated)
        QMetaObject::invokeMethod(this, &Dekora2::Form_Activate, Qt::QueuedConnection);
}

void Dekora2::mousePressEvent(QMouseEvent* e)
{
    QMainWindow::mousePressEvent(e);
    // A window taller than the screen is brought back to its minimum height.
    const QScreen* s = screen();
    if (s && frameGeometry().height() > s->geometry().height()) {
        const bool wasMax = isMaximized();
        if (wasMax)
            showNormal();
        resize(width(), 0);
        if (wasMax)
            showMaximized();
    }
}

bool Dekora2::isLoaded() const
{
    return owner_.isMainWindowLoaded();
}

void Dekora2::LstRight_Click()
{
    owner_.display().SelectDisplayEntry();
}

void Dekora2::mnuFileExit_Click()
{
    owner_.ExitProgram();
}

void Dekora2::mnuEditZoomLevel_Click(int index)
{
    if (index < 1 || index > 11)
        return;
    const float factor = AppState::zoomFactorOf(index);
    // The view fits every zoomed picture back into the pane, so the engine's limits on a zoomed
    // picture do not bind it: every step is taken, whatever the engine says of its own zoom.
    owner_.display().viewEngine()->setZoom(factor);
    state_.setZoomStep(index);
    // The item's own click may have taken its mark away: the marks show the step again.
    showZoomStep(index);
    state_.CurrentFile = LstRight->selectedText();
    owner_.display().DrawPicture(state_.CurrentFile, 1, factor);
}

void Dekora2::refreshFromEngine()
{
    ImageEngine* engine = owner_.display().viewEngine();
    const QImage picture = engine->heldPicture();
    const QSize before = Picture1->image1Picture().size();
    Picture1->setImage1Picture(picture);
    // A quarter turn of a picture that is not square is fitted to the pane afresh.
    if (!picture.isNull() && !before.isEmpty() && (before.width() > before.height()) != (picture.width() > picture.height()))
        owner_.display().DrawPicture(state_.CurrentFile, 1, owner_.display().GetZoomFactor());
}

void Dekora2::closeEvent(QCloseEvent* e)
{
    if (exiting_) {
        e->accept();
        return;
    }
    Form_QueryUnload(e);
}

void Dekora2::Form_QueryUnload(QCloseEvent* e)
{
    e->ignore();
    if (state_.OpenedFromCommandLine) {
        owner_.EndProcessNow();
        return;
    }
    owner_.ExitProgram();
}

} // namespace vv
