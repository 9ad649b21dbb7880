#include "frmstats.h"

#include "Backgrounds.h"
#include "Decode.h"
#include "StatisticsFonts.h"
#include "FieldReader.h"
#include "AppState.h"
#include "Statistics.h"
#include "Startup.h"
#include "badges.h"
#include "frmReport.h"
#include "platform/Dialogs.h"
#include "platform/ModalRunner.h"
#include "platform/Yield.h"
#include "preferences/PreferenceValues.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vv {

namespace {

const QColor kGrey(0xC0, 0xC0, 0xC0);     // &H00C0C0C0
const QColor kCyan(0x00, 0xFF, 0xFF);     // &H00FFFF00
const QColor kGreen(0x00, 0xFF, 0x00);    // &H0000FF00
const QColor kYellow(0xFF, 0xFF, 0x00);   // &H0000FFFF

// Client area in twips. The design's 6135 left the progress bar, whose top stands at 6120, one
// pixel high; the area reaches below the whole bar.
constexpr int kClientWidth = 9015;
constexpr int kClientHeight = 6555;

int px(double twips)
{
    return int(std::lround(twips / stats::kTwipsPerPixel));
}

void setRect(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// Sets a box's text only when it changes: most boxes keep theirs from one entry to the next.
void setBoxText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

frmstats::frmstats(AppState& state, QWidget& main, Statistics& owner)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , state_(state)
    , main_(main)
    , owner_(owner)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - File Stats"));
    setModal(true);
    setFixedSize(px(kClientWidth), px(kClientHeight));
    setFont(stats::statisticsWindowFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    setPalette(pal);

    const QFont heading = designFont("MS Sans Serif", 12);
    const QFont buttons = designFont("Arial", 9);

    auto label = [this](const QString& text, const QColor& colour, int l, int t, int w, int h,
                        Qt::Alignment align = Qt::AlignCenter) {
        auto* lbl = new QLabel(text, this);
        lbl->setTextFormat(Qt::PlainText);
        lbl->setAutoFillBackground(true);
        QPalette p = lbl->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, colour);
        lbl->setPalette(p);
        lbl->setAlignment(align);
        setRect(lbl, l, t, w, h);
        return lbl;
    };
    auto headingLabel = [&](const QString& text, int l, int t, int w, int h) {
        QLabel* lbl = label(text, kYellow, l, t, w, h, Qt::AlignLeft | Qt::AlignVCenter);
        lbl->setFont(heading);
        return lbl;
    };
    auto box = [this](int l, int t, int w, int h, const QString& text = QStringLiteral("0")) {
        auto* b = new QLineEdit(text, this);
        b->setAlignment(Qt::AlignCenter);
        QPalette p = b->palette();
        p.setColor(QPalette::Base, kCyan);
        p.setColor(QPalette::Text, Qt::black);
        b->setPalette(p);
        setRect(b, l, t, w, h);
        return b;
    };
    auto button = [&](const QString& text, int l, int t) {
        auto* b = new QPushButton(text, this);
        b->setFont(buttons);
        setRect(b, l, t, 1275, 375);
        return b;
    };

    // File types: three rows of boxes, each under its extension.
    lblFileTypeHeader = headingLabel(QStringLiteral("File Type"), 120, 120, 8670, 330);
    const int lefts[10] = {135, 900, 1650, 2370, 3120, 3870, 4620, 5370, 6120, 6870};
    const int tops[3] = {915, 1635, 2295};
    for (int k = 1; k <= kFileTypeCount; ++k) {
        const int row = (k - 1) / 10, column = (k - 1) % 10;
        const int left = column == 0 && row > 0 ? 150 : lefts[column];
        lblFileType[k] = label(PreferenceValues::fileTypeName(k), kGreen, left, tops[row] - 315, 600, 255);
        txtFileType[k] = box(left, tops[row], 600, 285);
    }
    lblFileTypeTotal = label(QStringLiteral("TOTAL"), kGreen, 7575, 1980, 1215, 255);
    txtFileTypeTotal = box(7575, 2295, 1215, 285);

    lblFileSize = headingLabel(QStringLiteral("File Size"), 120, 3030, 7350, 330);
    struct Slot {
        const char* caption;
        int left, width;
        QLineEdit** target;
        const char* text;
    };
    const Slot sizeSlots[] = {
        {"<=100", 135, 750, &txtfilesize100, "0"},       {"<=200", 945, 750, &txtfilesize200, "0"},
        {"<=300", 1755, 750, &txtfilesize300, "0"},      {"<=400", 2565, 750, &txtfilesize400, "0"},
        {">400", 3375, 750, &txtfilesize500, "0"},       {"0 Length", 4290, 930, &txtFileSizeUnavailable, "0"},
        {"Total", 5220, 750, &txtfilesizetotal, "0"},    {"Total Size ", 6015, 1455, &txtTotalSize, ""},
    };
    for (const Slot& s : sizeSlots) {
        label(QString::fromLatin1(s.caption), kGreen, s.left, 3390, s.width, 255);
        *s.target = box(s.left, 3705, s.width, 285, QString::fromLatin1(s.text));
    }

    lblcolors = headingLabel(QStringLiteral("Number of Colors"), 120, 4125, 7350, 330);
    const Slot colourSlots[] = {
        {"2", 135, 750, &txtColors2, "0"},          {"16", 945, 750, &txtColors16, "0"},
        {"256", 1755, 750, &txtColors256, "0"},     {"64K", 2565, 750, &txtColors64K, "0"},
        {"16.7M", 3375, 750, &txtColors167M, "0"},  {"Unknown", 4290, 930, &txtColorsUnknown, "0"},
        {"Total", 5220, 750, &txtColorsTotal, "0"},
    };
    for (const Slot& s : colourSlots) {
        label(QString::fromLatin1(s.caption), kGreen, s.left, 4485, s.width, 255);
        *s.target = box(s.left, 4800, s.width, 285, QString::fromLatin1(s.text));
    }

    cmdReport = button(QStringLiteral("Show &Report"), 7575, 960);
    cmdReport->setEnabled(false);
    lblCurrentFile = label(QStringLiteral("Current"), kGreen, 7575, 3030, 1215, 330);
    txtCurrentFile = box(7575, 3390, 1215, 285);
    lblTotalFiles = label(QStringLiteral("Total"), kGreen, 7575, 3780, 1215, 330);
    txtTotalFiles = box(7575, 4125, 1215, 285);
    cmdScan = button(QStringLiteral("&Scan Files"), 7575, 4560);
    cmdClose = button(QStringLiteral("&Close"), 7575, 4920);

    // The fourth heading: yellow at 12 points like the others.
    lblCurrentlbl = headingLabel(QStringLiteral("Current File Being Checked:"), 135, 5160, 2535, 255);
    lblCurrentFileName = label(QString(), kGreen, 135, 5400, 8535, 600, Qt::AlignLeft | Qt::AlignTop);
    lblCurrentFileName->setWordWrap(true);
    // Its 12 points need more than the design's 2535 x 255 twips (the stand-in font runs wider as
    // well): the heading takes its text's size, growing upwards so it stays clear of the path.
    {
        const QSize need = lblCurrentlbl->sizeHint();
        QRect r = lblCurrentlbl->geometry();
        r.setWidth(std::max(r.width(), need.width()));
        r.moveBottom(lblCurrentFileName->y() - 1);
        r.setTop(std::min(r.top(), r.bottom() + 1 - need.height()));
        lblCurrentlbl->setGeometry(r);
    }

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    setRect(ProgressBar1, 135, 6120, 8535, 375);

    connect(cmdScan, &QPushButton::clicked, this, &frmstats::cmdScan_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmstats::cmdClose_Click);
    connect(cmdReport, &QPushButton::clicked, this, &frmstats::cmdReport_Click);
    setTabOrder(cmdScan, cmdClose);
    setTabOrder(cmdClose, cmdReport);
}

frmstats::~frmstats() = default;

void frmstats::stopScan()
{
    ScanInProgress = false;
    if (!scanning_)
        job_.reset(); // its readers stop and are joined here
}

void frmstats::Form_Load()
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void frmstats::Form_Activate()
{
    setWindowIcon(main_.windowIcon());
    cmdScan->setFocus(); // first in the keyboard order
}

void frmstats::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmstats::showModal()
{
    if (isVisible()) {
        // Already up (its modal loop runs further down): bring it forward instead.
        raise();
        activateWindow();
        return;
    }
    // Activated before it shows, as a runner does not show it.
    Form_Activate();
    platform::ModalRunner<frmstats>::show(*this);
}

void frmstats::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kGrey);
    p.drawImage(0, 0, frmBackgroundPicture()); // Image1: the shared picture at its own size
}

ImageInfo frmstats::grabpicture(const QString& path)
{
    // From the header alone: the counts need the stored size and depth, never the pixels.
    return measureFile(path);
}

void frmstats::cmdScan_Click()
{
    if (scanning_)
        return; // one scan at a time: the click came through the running scan's yield
    ScanInProgress = true;
    ScanPictureFiles();
}

void frmstats::cmdClose_Click()
{
    ScanInProgress = false;
    requestUnload();
}

void frmstats::requestUnload()
{
    if (owner_.statsWindow().ifLoaded() == this)
        owner_.unloadStatsWindow();
    else
        hide();
}

void frmstats::reject()
{
    cmdClose_Click(); // Esc closes as "&Close" does
}

void frmstats::closeEvent(QCloseEvent* e)
{
    // The close box also stops a running scan, and unloads both windows.
    e->ignore();
    cmdClose_Click();
}

void frmstats::cmdReport_Click()
{
    // The reports on disk are whole up to the last entry done, also while a scan runs.
    owner_.reportWindow()->showModal(this);
}

void frmstats::maybeYield()
{
    // Once stopped, the scan finishes the entry in hand without letting anything else run.
    if (!ScanInProgress)
        return;
    if (sliceMs_ > 0 && sinceYield_.isValid() && sinceYield_.elapsed() < sliceMs_)
        return;
    platform::yieldToEvents();
    sinceYield_.restart();
    // The program ended meanwhile: the main window, which owns this one, is on its way out, so
    // the scan finishes the entry in hand and yields no more.
    if (state_.exitRequested)
        ScanInProgress = false;
}

void frmstats::ScanPictureFiles()
{
    scanning_ = true;
    stats::StatisticsJob::Setup setup;
    setup.entries = state_.displayList.entries();
    setup.options = stats::ScanOptions::fromPreferences(state_.preferences);
    setup.reportFolder = state_.AppPath;
    setup.measure = &frmstats::grabpicture;
    setup.grid = [this] { return owner_.reportWindow()->grid(); };
    setup.textWidth = stats::textWidthIn(font());
    job_.emplace(std::move(setup));

    job_->start();
    setCursor(Qt::WaitCursor);
    const int total = job_->scan().count();
    sinceYield_.invalidate();
    while (!job_->atEnd() && ScanInProgress) {
        maybeYield();
        lblCurrentFileName->setText(job_->nextPath());
        maybeYield();
        job_->step();
        showCounts(job_->scan().counts(), job_->scan().position(), total);
        if (const int progress = job_->scan().progressValue(); progress >= 0)
            ProgressBar1->setValue(progress);
        maybeYield();
    }
    job_->finish();
    // The boxes show this scan's counts, also when it had no entry to show them after.
    showCounts(job_->scan().counts(), job_->scan().position(), total);
    cmdReport->setEnabled(true);
    lblCurrentFileName->clear();
    unsetCursor();
    scanning_ = false;
    reportWriteFailures();
    if (unloadPending) {
        unloadPending = false;
        requestUnload();
    }
}

void frmstats::showCounts(const stats::ScanCounts& c, int done, int total)
{
    using stats::blankForm;
    for (int k = 1; k <= kFileTypeCount; ++k)
        setBoxText(txtFileType[k], QString::number(c.types[std::size_t(k)]));
    setBoxText(txtCurrentFile, blankForm(done));
    setBoxText(txtTotalFiles, blankForm(total));
    QLineEdit* const colours[stats::kColourClasses] = {txtColors2, txtColors16, txtColors256,
                                                       txtColors64K, txtColors167M, txtColorsUnknown};
    for (int i = 0; i < stats::kColourClasses; ++i)
        setBoxText(colours[i], blankForm(c.colours[std::size_t(i)]));
    setBoxText(txtColorsTotal, blankForm(c.colourTotal()));
    QLineEdit* const sizes[stats::kSizeClasses] = {txtFileSizeUnavailable, txtfilesize100, txtfilesize200,
                                                   txtfilesize300, txtfilesize400, txtfilesize500};
    for (int i = 0; i < stats::kSizeClasses; ++i)
        setBoxText(sizes[i], blankForm(c.sizes[std::size_t(i)]));
    setBoxText(txtfilesizetotal, blankForm(c.sizeTotal()));
    setBoxText(txtFileTypeTotal, blankForm(c.typeTotal()));
    setBoxText(txtTotalSize, stats::groupedText(c.totalSize));
}

void frmstats::reportWriteFailures()
{
    // Said once per file and scan, after the walk: the counts and the grid are not affected.
    for (const stats::ReportWriter::Failure& f : job_->writer().failures()) {
        platform::MessageRequest request;
        request.text = saveFailedMessage(f.path, f.reason);
        request.icon = QMessageBox::Warning;
        platform::messageBox(isVisible() ? this : nullptr, request);
    }
}

} // namespace vv
