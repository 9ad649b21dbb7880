/*
 * Shows the display list as a paged grid of thumbnails in a maximised, application-modal window.
 * ThumbnailPage holds the entries and fills one page at a time, reporting each finished cell
 * through cellReady and the end of the fill through filled. The window makes a ThumbnailBox and a
 * ThumbnailLabel per cell and updates the box when its picture arrives. The grid is laid out once,
 * on the first activation; after that only the scroll bar rebuilds the page. unload ends the modal
 * wait, and the owner deletes the window.
 */
#include "frmThumbNail.h"

#include "EngineWindow.h"
#include "ImageEngine.h"
#include "PanelBar.h"
#include "badges.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace vv {

namespace {
constexpr int kScrollBarWidth = 20;
} // namespace

ThumbnailBox::ThumbnailBox(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(ThumbnailPage::kCellBox, ThumbnailPage::kCellBox);
}

void ThumbnailBox::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void ThumbnailBox::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return; // an empty cell shows the window behind it
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is drawn over the whole square box, stretched without keeping its aspect ratio.
    p.drawImage(rect(), picture_);
}

void ThumbnailBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

void ThumbnailBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit doubleClicked();
}

ThumbnailLabel::ThumbnailLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
}

void ThumbnailLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

void frmThumbNail::unload()
{
    // exchange lets unload run only once: later calls return at once, so unloaded is emitted a
    // single time.
    if (std::exchange(unloaded_, true))
        return;
    page.cancel();
    hide();
    emit unloaded(); // the owner deletes it later: a handler of the window may still be on the stack
}

frmThumbNail::frmThumbNail(checkjpg& engineWindow)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - ThumbNail Viewer"));
    client = new QWidget(this);
    setCentralWidget(client);
    mnuCloseViewer = menuBar()->addAction(QStringLiteral("&Close Viewer"));
    connect(mnuCloseViewer, &QAction::triggered, this, &frmThumbNail::mnuCloseViewer_Click);

    VScroll1 = new QScrollBar(Qt::Vertical, client);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmThumbNail::VScroll1_Change);
    StatusBar1 = new PanelBar({90, 250, 90, 90, 90}, client);
    StatusBar1->setPanelText(1, QStringLiteral("Current Image:"));
    StatusBar1->setPanelToolTip(1, QStringLiteral("Current Image:"));

    page.setPlaceholder(engineWindow.imgEmpty);
    page.setJpegOptions(engineWindow.Batch->jpegDecodeOptions());
    connect(&page, &ThumbnailPage::cellReady, this, &frmThumbNail::showCell);
    connect(&page, &ThumbnailPage::filled, this, &frmThumbNail::fillFinished);
    resize(1024, 700); // until the first show maximises it
}

void frmThumbNail::Form_Load()
{
    // The status bar stays hidden until Form_Activate shows it. Clearing IsSetUp makes the next
    // activation lay out the grid.
    IsSetUp = false;
    StatusBar1->hide();
}

void frmThumbNail::setDisplayList(const QStringList& entries, int listIndex, std::function<void(int)> selectEntry)
{
    page.setEntries(entries);
    listIndex_ = listIndex;
    selectEntry_ = std::move(selectEntry);
}

void frmThumbNail::showModal()
{
    setWindowModality(Qt::ApplicationModal);
    if (const QScreen* s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    // The grid is laid out on the first activation, once the window has its maximised size;
    // should no activation come (no window manager), it is laid out a moment later.
    QTimer::singleShot(400, this, [this] {
        if (!IsSetUp)
            Form_Activate();
    });
    // The local loop holds showModal until unload emits unloaded. Events, including the page's
    // fill signals, keep running inside it.
    QEventLoop loop;
    connect(this, &frmThumbNail::unloaded, &loop, &QEventLoop::quit);
    loop.exec();
}

bool frmThumbNail::event(QEvent* e)
{
    const bool handled = QMainWindow::event(e);
    // Every activation calls Form_Activate, but the grid is built only on the first one; after
    // unload, activations are ignored.
    if (e->type() == QEvent::WindowActivate && !unloaded_)
        Form_Activate();
    return handled;
}

void frmThumbNail::Form_Activate()
{
    setWindowIcon(appIcon());
    if (!IsSetUp) {
        // For example, listIndex_ 7 starts the page at entry 7 (0-based), while -1 starts it at 0.
        StartIndex = std::max(0, listIndex_); // the first entry when none is selected
        SetItUp();
        IsSetUp = true;
    }
    StatusBar1->show();
}

void frmThumbNail::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // The grid stays as it was laid out; only the status bar keeps to the bottom edge.
    const int h = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, client->height() - h, client->width(), h);
}

void frmThumbNail::SetItUp()
{
    const int count = page.count();
    const int statusHeight = StatusBar1->sizeHint().height();
    // The scroll bar takes the right edge above the status bar; gridFor is told both sizes when it
    // lays out the cells.
    VScroll1->setGeometry(client->width() - kScrollBarWidth, 0, kScrollBarWidth, client->height() - statusHeight);
    StatusBar1->setGeometry(0, client->height() - statusHeight, client->width(), statusHeight);
    // The scroll value is the index of the page's first entry, one step per entry: with 50 entries
    // it runs from 0 to 49, and a page step moves by CellsPerPage.
    VScroll1->setRange(0, std::max(0, count - 1));
    grid = ThumbnailPage::gridFor(client->size(), kScrollBarWidth, statusHeight);
    CellsPerPage = grid.cellsPerPage();
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(CellsPerPage);
    if (count < StartIndex)
        StartIndex = 0;
    VScroll1->setValue(StartIndex); // its handler waits for IsSetUp
    ClearThumbnails(CellsPerPage);
    ShowThumbnails();
    ShowThumbNailInfo(StartIndex + 1);
}

void frmThumbNail::ShowThumbnails()
{
    VScroll1->setEnabled(page.count() > 1);
    // Close Viewer stays disabled until the page emits filled; double-clicks are refused while
    // IsFilling is true.
    mnuCloseViewer->setEnabled(false);
    page.fill(StartIndex, CellsPerPage);
    // Cells are made after the fill starts, and showCell replaces a box's picture when cellReady
    // reports that cell. Each label sits 4 pixels in and 20 up from the box's bottom edge and is
    // raised above the box. The lambdas keep the cell's 1-based number.
    for (int i = 1; i <= page.cellCount(); ++i) {
        const QPoint at = grid.cellOrigin(i);
        auto* box = new ThumbnailBox(client);
        auto* label = new ThumbnailLabel(client);
        box->move(at);
        label->setGeometry(at.x() + 4, at.y() + ThumbnailPage::kCellBox - 20, 73, 15);
        label->setText(page.cell(i).name);
        box->setPicture(page.cell(i).picture);
        connect(box, &ThumbnailBox::clicked, this, [this, i] { imgThumbNail_Click(i); });
        connect(box, &ThumbnailBox::doubleClicked, this, [this, i] { imgThumbNail_DblClick(i); });
        connect(label, &ThumbnailLabel::clicked, this, [this, i] { lblThumbNail_Click(i); });
        box->show();
        label->show();
        label->raise();
        boxes_ << box;
        labels_ << label;
    }
}

void frmThumbNail::showCell(int i)
{
    // A cell number that has no box gives null, and that picture is dropped.
    if (ThumbnailBox* box = imgThumbNail(i))
        box->setPicture(page.cell(i).picture);
}

void frmThumbNail::fillFinished()
{
    mnuCloseViewer->setEnabled(true);
}

void frmThumbNail::ClearThumbnails(int n)
{
    // Going from the last cell down means each takeAt(i - 1) still finds its own cell; an n above
    // cellCount is capped.
    for (int i = std::min(n, cellCount()); i >= 1; --i) {
        delete labels_.takeAt(i - 1);
        delete boxes_.takeAt(i - 1);
    }
}

ThumbnailBox* frmThumbNail::imgThumbNail(int i) const
{
    return i >= 1 && i <= boxes_.size() ? boxes_[i - 1] : nullptr;
}

ThumbnailLabel* frmThumbNail::lblThumbNail(int i) const
{
    return i >= 1 && i <= labels_.size() ? labels_[i - 1] : nullptr;
}

void frmThumbNail::VScroll1_Change()
{
    if (!IsSetUp)
        return;
    // A page change during a fill drops what is left of the old page's work.
    StartIndex = VScroll1->value();
    ClearThumbnails(CellsPerPage);
    ShowThumbnails();
    VScroll1->setEnabled(true);
    if (isVisible() && VScroll1->isVisible())
        VScroll1->setFocus();
}

void frmThumbNail::ShowThumbNailInfo(int position)
{
    // Positions are 1-based within the whole list; 0, or any number past the count, leaves the
    // panels unchanged.
    if (position < 1 || position > page.count())
        return;
    const ThumbnailPage::Info info = ThumbnailPage::infoOf(page.entries().at(position - 1), position, page.count());
    StatusBar1->setPanelText(2, info.name);
    StatusBar1->setPanelText(3, info.size);
    StatusBar1->setPanelText(4, info.bytes);
    StatusBar1->setPanelText(5, info.position);
}

void frmThumbNail::imgThumbNail_Click(int index)
{
    // A cell's position is StartIndex plus its 1-based number: StartIndex 20 and cell 3 give
    // position 23.
    ShowThumbNailInfo(StartIndex + index);
}

void frmThumbNail::lblThumbNail_Click(int index)
{
    ShowThumbNailInfo(StartIndex + index);
}

void frmThumbNail::imgThumbNail_DblClick(int index)
{
    // A double-click while the page is filling is ignored, so the viewer does not close during a
    // fill.
    if (IsFilling())
        return;
    // The same cell as a 0-based row: StartIndex 20 and cell 3 give row 22. selectEntry_ shows
    // that row in the main window before the viewer unloads.
    const int row = StartIndex + index - 1;
    if (selectEntry_ && row >= 0 && row < page.count())
        selectEntry_(row);
    unload();
}

void frmThumbNail::mnuCloseViewer_Click()
{
    unload();
}

void frmThumbNail::closeEvent(QCloseEvent* e)
{
    // The title-bar close: stops a running fill and closes.
    e->accept();
    unload();
}

} // namespace vv
