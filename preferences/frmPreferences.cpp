/*
 * The preferences dialog: six tab pages built once in the constructor, with every control wired so
 * that a click writes its value straight into the state held in AppState's preferences. Where it
 * matters, the click also reaches the view engine, the main window's toolbar and backgrounds, or
 * the picture display. There is no cancel: OK, Esc and the close button only hide the dialog,
 * because every change is already in effect. showValues copies the stored values back into the
 * controls with their signals blocked, so that showing a value does not run its handler again.
 * showModal calls it before each showing. The file-type and association pages come from one
 * builder, and their bulk buttons call the state's operations and then redisplay the boxes.
 */
#include "frmPreferences.h"
#include "AppState.h"
#include "CommandTable.h"

#include "DesignFont.h"

#include "MenuBackground.h"
#include "Options.h"
#include "OptionsControls.h"
#include "catalogue/Backgrounds.h"
#include "catalogue/Dekora2.h"
#include "catalogue/ListBox.h"
#include "catalogue/PictureDisplay.h"
#include "catalogue/Startup.h"
#include "catalogue/StatusBar.h"
#include "catalogue/Toolbar.h"
#include "ImageEngine.h"
#include "badges.h"
#include "platform/Dialogs.h"
#include "platform/FileDialog.h"
#include "platform/ModalRunner.h"

#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>

namespace vv {

namespace {

// The fixed dialog size. The tab control is inset 6 px on each side, which leaves it 888 x 548.
constexpr int kWidth = 900;
constexpr int kHeight = 560;

const QColor kWindowGrey(0x80, 0x80, 0x80); // &H00808080

// Swatch colours by index, &H00BBGGRR read as red, green, blue; index 0 has none of its own.
const QColor kSwatchColours[8] = {
    QColor(),
    QColor(0xE0, 0xE0, 0xE0),
    QColor(0x00, 0xFF, 0x00),
    QColor(0xFF, 0xFF, 0x00),
    QColor(0x00, 0x00, 0xFF),
    QColor(0x00, 0xFF, 0xFF),
    QColor(0xFF, 0x00, 0x00),
    QColor(0xFF, 0x00, 0xFF),
};
// Left to right in the row.
const int kSwatchOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};

// The drawn part of a badge: our badges stand in the middle of a transparent band twice as wide as
// high, which stretched over a square would squeeze the drawing to half its width.
QPixmap drawnPart(const QPixmap& badge)
{
    // The badge is converted to ARGB32 so that each pixel's alpha can be read. The scan finds the
    // leftmost and rightmost columns holding any pixel that is not fully transparent. Example: a
    // 64 x 32 badge drawn in columns 16 to 47 gives left 16 and right 47, and so a 32 x 32 copy at
    // full height.
    const QImage image = badge.toImage().convertToFormat(QImage::Format_ARGB32);
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // When no pixel is drawn, or the image is empty, right stays -1, below left, and the badge
    // comes back unchanged.
    return right < left ? badge : badge.copy(left, 0, right - left + 1, badge.height());
}

// The icon page's captions, indexed from 0. The page pairs entry k with file type k + 1.
const char* const kIconLabels[kFileTypeCount] = {
    "PFS First Publisher",
    "Microsoft Windows and OS2 bitmaps",
    "Microsoft Windows Cursor files",
    "Dr. Halo",
    "Device Independent Bitmaps",
    "Enhanced Meta-files",
    "GEM Raster files (Digital Research)",
    "Graphics Interchange Format",
    "Slow Scan Television",
    "Microsoft Windows Icon files",
    "Interchange File Format (Amiga)",
    "GEM Raster files (Digital Research)",
    "Joint Photographics Experts Group",
    "Interchange File Format (Amiga)",
    "Macintosh Paint",
    "Microsoft Paint",
    "Portable Bitmapped Graphics",
    "ZSoft PC Paintbrush",
    "Portable Greymapped Graphics",
    "Pictor PC Paint",
    "Portable Network Graphics",
    "Portable Anymapped Graphics",
    "Portable Pixmapped Graphics",
    "Sun Raster files",
    "Run-length Encoded BMP files",
    "Targa TrueVision Files",
    "Tagged Image File Format (PC or Mac)",
    "Windows Meta-files",
    "Word Perfect Graphics - Bitmap WPG files only",
};

QLabel* plainLabel(const QString& text, QWidget* parent, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    // Captions are shown literally and are never read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(at);
    return l;
}

QLabel* heading(const QString& text, QWidget* parent, const QRect& at)
{
    QLabel* l = plainLabel(text, parent, at);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

QPushButton* button(const QString& text, QWidget* parent, const QRect& at)
{
    auto* b = new QPushButton(text, parent);
    b->setGeometry(at);
    // Without auto-default, a page button that has focus does not take Enter; Enter reaches the
    // default OK button instead.
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(const QString& text, QWidget* parent, const QRect& at)
{
    auto* c = new QCheckBox(text, parent);
    c->setGeometry(at);
    return c;
}

void setChecked(QCheckBox* box, int value)
{
    // Signals are blocked while a stored value is shown, so no handler tied to the box's change
    // signals runs. Only 1 checks the box; 0, 2 or any other value leaves it unchecked.
    const QSignalBlocker quiet(box);
    box->setChecked(value == 1);
}

int valueOf(const QCheckBox* box)
{
    // The inverse of setChecked: the stored form is 1 for checked and 0 for unchecked.
    return box->isChecked() ? 1 : 0;
}

// Three option buttons in a frame; returns the frame.
QGroupBox* optionFrame(const QString& title, const char* const captions[3], QRadioButton* (&buttons)[3],
                       QWidget* parent, const QRect& at)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setGeometry(at);
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        // The buttons stand 22 px apart from y 20 (20, 42 and 64), which fits the 94 px frames the
        // JPEG page gives them.
        buttons[i]->setGeometry(12, 20 + i * 22, at.width() - 20, 20);
    }
    return frame;
}

void setOption(QRadioButton* const (&buttons)[3], int index)
{
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker quiet(buttons[i]);
        // Each button is set in order with its signals blocked, so the click handlers that store
        // and apply the option do not run.
        buttons[i]->setChecked(i == index);
    }
}

// 29 file-type boxes in two columns, 15 then 14, with the settings' captions.
void fileTypeColumns(QCheckBox* (&boxes)[kFileTypeCount + 1], QWidget* page, int top)
{
    // Types 1 to 15 fill the left column in rows 0 to 14, and types 16 to 29 fill the right column
    // in rows 0 to 13. For example, type 16 is at x 450, y top.
    for (int k = 1; k <= kFileTypeCount; ++k) {
        const int col = k <= 15 ? 0 : 1;
        const int row = col == 0 ? k - 1 : k - 16;
        boxes[k] = checkBox(PreferenceValues::fileTypeCaption(k), page, QRect(10 + col * 440, top + row * 21, 432, 20));
    }
}

} // namespace

// ---------------------------------------------------------------- construction

frmPreferences::frmPreferences(Dekora2& main, AppState& appState, CommandTable& commands, PictureDisplay& display,
                               Backgrounds& backgrounds)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , state(appState.preferences)
    , main_(main)
    , commands_(commands)
    , display_(display)
    , backgrounds_(backgrounds)
    , engine_(display.viewEngine())
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - Preferences"));
    setFixedSize(kWidth, kHeight);
    setFont(designFont("MS Sans Serif", 8.25));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kWindowGrey);
    setPalette(grey);
    setAutoFillBackground(true);

    // All pages are parented to the tab control, and the dialog's own grey shows in the 6 px
    // around it.
    SSTab1 = new SSTab(3, this);
    SSTab1->setGeometry(6, 6, kWidth - 12, kHeight - 12);
    // The pages keep the usual face colour; the grey shows around the tab control.
    QPalette face = SSTab1->palette();
    face.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Window));
    SSTab1->setPalette(face);
    SSTab1->addTab(buildFileTypesPage(), QStringLiteral("Select View &File Types"));
    SSTab1->addTab(buildBackgroundPage(), QStringLiteral("Background Settings / Report Info"));
    SSTab1->addTab(buildJpegPage(), QStringLiteral("JPEG Display / Save Settings"));
    SSTab1->addTab(buildToolbarPage(), QStringLiteral("Toolbar / Thumbnail Settings"));
    SSTab1->addTab(buildAssociationPage(), QStringLiteral("Associate File Types"));
    SSTab1->addTab(buildIconPage(), QStringLiteral("File Type Icon Reference"));

    // Over the tab area, so that it shows on every page.
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setFont(designFont("Arial", 12));
    // OK sits at x = 900 - 12 - 110 = 778 and y = 560 - 12 - 40 = 508, in the bottom-right corner
    // over the pages.
    cmdOK->setGeometry(kWidth - 12 - 110, kHeight - 12 - 40, 100, 32);
    cmdOK->setDefault(true);
    // Raised so that it stays above the tab control and its pages.
    cmdOK->raise();
    connect(cmdOK, &QPushButton::clicked, this, &frmPreferences::cmdOK_Click);

    // Called after every page is built, because it touches controls on all six pages.
    showValues();
}

// ---------------------------------------------------------------- pages

QWidget* frmPreferences::fileTypePage(QLabel*& label, QCheckBox* (&boxes)[kFileTypeCount + 1],
                                      std::array<int, kFileTypeCount + 1>& target, QPushButton*& selectAll,
                                      QPushButton*& clearAll, QPushButton*& invert, int& nextRow)
{
    auto* page = new QWidget;
    label = heading(QStringLiteral("Select File Types:"), page, QRect(10, 8, 300, 18));
    fileTypeColumns(boxes, page, 30);
    for (int k = 1; k <= kFileTypeCount; ++k)
        connect(boxes[k], &QCheckBox::clicked, this, [&target, &boxes, k] { target[size_t(k)] = valueOf(boxes[k]); });
    // The button row starts 12 px below the fifteenth row of boxes: y = 30 + 315 + 12 = 357.
    // nextRow returns 391 for the caller's second row.
    const int y = 30 + 15 * 21 + 12;
    selectAll = button(QStringLiteral("Select All &Types"), page, QRect(10, y, 150, 28));
    clearAll = button(QStringLiteral("C&lear All Types"), page, QRect(170, y, 150, 28));
    invert = button(QStringLiteral("&Invert Selcetions"), page, QRect(330, y, 150, 28));
    nextRow = y + 34;
    return page;
}

QWidget* frmPreferences::buildFileTypesPage()
{
    int y = 0;
    // This page's boxes write into values().chkFileType; the association page uses the state's own
    // chkAssocFileType array instead.
    QWidget* page = fileTypePage(lblFileTypes, chkFileType, state.values().chkFileType, cmdSelectAllTypes,
                                 cmdClearAllTypes, cmdInvertSelections, y);
    cmdWebFormats = button(QStringLiteral("&Web Formats"), page, QRect(10, y, 150, 28));
    cmdMicrosoftFormats = button(QStringLiteral("&Microsoft Formats"), page, QRect(170, y, 150, 28));
    cmdPortableFormats = button(QStringLiteral("&PortableFormats"), page, QRect(330, y, 150, 28));
    connect(cmdSelectAllTypes, &QPushButton::clicked, this, &frmPreferences::cmdSelectAllTypes_Click);
    connect(cmdClearAllTypes, &QPushButton::clicked, this, &frmPreferences::cmdClearAllTypes_Click);
    connect(cmdInvertSelections, &QPushButton::clicked, this, &frmPreferences::cmdInvertSelections_Click);
    connect(cmdWebFormats, &QPushButton::clicked, this, &frmPreferences::cmdWebFormats_Click);
    connect(cmdMicrosoftFormats, &QPushButton::clicked, this, &frmPreferences::cmdMicrosoftFormats_Click);
    connect(cmdPortableFormats, &QPushButton::clicked, this, &frmPreferences::cmdPortableFormats_Click);
    return page;
}

QWidget* frmPreferences::buildBackgroundPage()
{
    auto* page = new QWidget;
    lblScreenOptions[0] = heading(QStringLiteral("Main Screen Options:"), page, QRect(10, 8, 300, 18));
    for (int pos = 0; pos < 8; ++pos) {
        // A position in the row shows the colour of index kSwatchOrder[pos]; for example, the
        // second swatch shows index 2. lblDekora2Color is filled by index, and a click reports
        // that index to the backgrounds.
        const int index = kSwatchOrder[pos];
        auto* swatch = new ColorSwatch(kSwatchColours[index], page);
        swatch->setGeometry(20 + pos * 58, 34, 50, 50);
        connect(swatch, &ColorSwatch::clicked, this, [this, index] { lblDekora2Color_Click(index); });
        lblDekora2Color[index] = swatch;
    }
    chkMenuAltBackground = checkBox(QStringLiteral("Display &Menu View Alternate Background"), page, QRect(20, 100, 330, 22));
    cmdMenuSelect = button(QStringLiteral("&Select"), page, QRect(360, 97, 90, 28));
    chkStretch = checkBox(QStringLiteral("Stretc&h Viewer Image"), page, QRect(20, 132, 330, 22));
    connect(chkMenuAltBackground, &QCheckBox::clicked, this, &frmPreferences::chkMenuAltBackground_Click);
    connect(cmdMenuSelect, &QPushButton::clicked, this, &frmPreferences::cmdMenuSelect_Click);
    connect(chkStretch, &QCheckBox::clicked, this, &frmPreferences::chkStretch_Click);

    Line1 = new QFrame(page);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // The separator spans kWidth - 50 = 850 px across the page.
    Line1->setGeometry(10, 170, kWidth - 50, 3);

    lblScreenOptions[1] = heading(QStringLiteral("Image Summary Form Options:"), page, QRect(10, 186, 300, 18));
    cmdFileSummary = button(QStringLiteral("Gra&phic Image File Information Summary"), page, QRect(20, 212, 330, 30));
    chkCountFileTypes = checkBox(QStringLiteral("Count File Types"), page, QRect(20, 254, 300, 22));
    chkCountFileSize = checkBox(QStringLiteral("Count File Size"), page, QRect(20, 278, 300, 22));
    chkCountFileColorDepth = checkBox(QStringLiteral("Count File Color Depth"), page, QRect(20, 302, 300, 22));
    connect(cmdFileSummary, &QPushButton::clicked, this, &frmPreferences::cmdFileSummary_Click);
    // These three boxes only store their 1 or 0. The summary reads them; nothing is applied here.
    connect(chkCountFileTypes, &QCheckBox::clicked, this, [this] { state.values().chkCountFileTypes = valueOf(chkCountFileTypes); });
    connect(chkCountFileSize, &QCheckBox::clicked, this, [this] { state.values().chkCountFileSize = valueOf(chkCountFileSize); });
    connect(chkCountFileColorDepth, &QCheckBox::clicked, this,
            [this] { state.values().chkCountFileColorDepth = valueOf(chkCountFileColorDepth); });
    return page;
}

QWidget* frmPreferences::buildJpegPage()
{
    auto* page = new QWidget;
    // Each caption's position equals the stored option index, 0 to 2, that its button writes.
    static const char* const dither[3] = {"No Dithering", "Dither Always", "Dither Extra Colors"};
    static const char* const method[3] = {"None", "Ordered", "Floyd-Steinberg"};
    static const char* const dct[3] = {"Slow Integer", "Fast Integer", "Floating Point"};
    fmDither = optionFrame(QStringLiteral("Dither Colors"), dither, optDither, page, QRect(10, 10, 200, 94));
    fmJPGDither = optionFrame(QStringLiteral("JPG Dither Method"), method, optJPGDither, page, QRect(10, 112, 200, 94));
    fmDCTMethod = optionFrame(QStringLiteral("JPG DCT Method"), dct, optDCTMethod, page, QRect(10, 214, 200, 94));
    chkFancyUpsizing = checkBox(QStringLiteral("JPG Fancy Upsizing"), page, QRect(14, 318, 200, 22));
    chkTwoPassQuantize = checkBox(QStringLiteral("JPG Two Pass Quantize"), page, QRect(14, 342, 200, 22));
    for (int i = 0; i < 3; ++i) {
        connect(optDither[i], &QRadioButton::clicked, this, [this, i] { optDither_Click(i); });
        connect(optJPGDither[i], &QRadioButton::clicked, this, [this, i] { optJPGDither_Click(i); });
        connect(optDCTMethod[i], &QRadioButton::clicked, this, [this, i] { optDCTMethod_Click(i); });
    }
    connect(chkFancyUpsizing, &QCheckBox::clicked, this, &frmPreferences::chkFancyUpsizing_Click);
    connect(chkTwoPassQuantize, &QCheckBox::clicked, this, &frmPreferences::chkTwoPassQuantize_Click);

    lblSaveJPG = heading(QStringLiteral("Save JPG Settings"), page, QRect(260, 10, 260, 18));
    fmJPGDitherSaving = optionFrame(QStringLiteral("JPG Dither Method"), method, optJPGDitherSaving, page, QRect(260, 34, 200, 94));
    for (int i = 0; i < 3; ++i)
        connect(optJPGDitherSaving[i], &QRadioButton::clicked, this, [this, i] { state.values().optJPGDitherSaving = i; });

    // Lays out a caption, a text box and an up-down control in one row; the caption is the box's
    // buddy.
    auto numberBox = [&](const QString& caption, int top, QLabel*& label, QLineEdit*& box, UpDown*& ud) {
        label = plainLabel(caption, page, QRect(264, top, 120, 20));
        box = new QLineEdit(page);
        box->setGeometry(388, top - 2, 50, 24);
        ud = new UpDown(page);
        ud->setGeometry(438, top - 2, 18, 24);
        ud->setToolTip(QStringLiteral("Value Range (1-100)"));
        label->setBuddy(box);
    };
    numberBox(QStringLiteral("JPG Save Quality"), 144, lblJPGQuality, txtJPGQuality, udJPGQuality);
    numberBox(QStringLiteral("JPG Smoothing"), 176, lblJPGSmoothing, txtJPGSmoothing, udJPGSmoothing);
    // Typed text is kept as it stands; a save checks it.
    connect(txtJPGQuality, &QLineEdit::textEdited, this, [this](const QString& t) { state.values().txtJPGQuality = t; });
    connect(txtJPGSmoothing, &QLineEdit::textEdited, this, [this](const QString& t) { state.values().txtJPGSmoothing = t; });
    // Each arrow step goes through udStep, which keeps the box's position member and the stored
    // text in step (see udStep).
    connect(udJPGQuality, &UpDown::stepped, this,
            [this](int d) { udStep(txtJPGQuality, udJPGQualityValue, state.values().txtJPGQuality, d); });
    connect(udJPGSmoothing, &UpDown::stepped, this,
            [this](int d) { udStep(txtJPGSmoothing, udJPGSmoothingValue, state.values().txtJPGSmoothing, d); });
    chkJPGOptimize = checkBox(QStringLiteral("Optimize JPG File Save Size"), page, QRect(264, 210, 260, 22));
    connect(chkJPGOptimize, &QCheckBox::clicked, this, [this] { state.values().chkJPGOptimize = valueOf(chkJPGOptimize); });
    return page;
}

QWidget* frmPreferences::buildToolbarPage()
{
    auto* page = new QWidget;
    List1 = new QListWidget(page);
    List1->setGeometry(10, 10, 300, 412);
    // In multi-selection mode, each click toggles one row. A selected row is a toolbar button
    // shown, as List1_Click applies.
    List1->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < kToolbarButtonCount; ++row)
        List1->addItem(PreferenceValues::toolbarRowText(row));
    connect(List1, &QListWidget::itemSelectionChanged, this, &frmPreferences::List1_Click);

    lblThumbNailSize = plainLabel(QStringLiteral("Thumbnail Size:"), page, QRect(340, 14, 120, 20));
    sldThumbNailSize = new QSlider(Qt::Horizontal, page);
    sldThumbNailSize->setGeometry(340, 38, 300, 28);
    // The thumbnail size runs from 50 to 200 pixels, in steps of 10 on a page step.
    sldThumbNailSize->setRange(50, 200);
    sldThumbNailSize->setTickPosition(QSlider::TicksBelow);
    sldThumbNailSize->setTickInterval(10);
    sldThumbNailSize->setPageStep(10);
    // The value is set when the drag ends; meanwhile only the label follows the thumb.
    sldThumbNailSize->setTracking(false);
    lblThumbNailSize->setBuddy(sldThumbNailSize);
    lblThumbNailSizeValue = plainLabel(QString(), page, QRect(650, 42, 120, 20));
    chkThumbNailStyle = checkBox(QStringLiteral("Thumbnail Style"), page, QRect(340, 74, 200, 22));
    Image1 = new QLabel(page);
    Image1->setGeometry(340, 110, 100, 100);
    Image1->setScaledContents(false);
    // sliderMoved only updates the value label during a drag. valueChanged runs the full update
    // once the drag ends, or on any key or page step.
    connect(sldThumbNailSize, &QSlider::sliderMoved, this, &frmPreferences::sldThumbNailSize_Scroll);
    connect(sldThumbNailSize, &QSlider::valueChanged, this, &frmPreferences::sldThumbNailSize_Change);
    connect(chkThumbNailStyle, &QCheckBox::clicked, this, &frmPreferences::chkThumbNailStyle_Click);
    return page;
}

QWidget* frmPreferences::buildAssociationPage()
{
    int y = 0;
    QWidget* page = fileTypePage(lblAssocFileTypes, chkAssocFileType, state.chkAssocFileType, cmdAssocSelectAll,
                                 cmdAssocClearAll, cmdAssocInvertAll, y);
    cmdMakeAssoc = button(QStringLiteral("Set Associations"), page, QRect(10, y, 150, 28));
    // The association button stays disabled, so the association boxes are only stored.
    cmdMakeAssoc->setEnabled(false);
    Label3 = plainLabel(QStringLiteral("The Association Feature is still under development.....  COMING SOON......"), page,
                        QRect(170, y + 4, 560, 20));
    connect(cmdAssocSelectAll, &QPushButton::clicked, this, &frmPreferences::cmdAssocSelectAll_Click);
    connect(cmdAssocClearAll, &QPushButton::clicked, this, &frmPreferences::cmdAssocClearAll_Click);
    connect(cmdAssocInvertAll, &QPushButton::clicked, this, &frmPreferences::cmdAssocInvertAll_Click);
    return page;
}

QWidget* frmPreferences::buildIconPage()
{
    auto* page = new QWidget;
    // Each picture is 40 x 40 pixels, its badge stretched over it.
    for (int k = 0; k < kFileTypeCount; ++k) {
        // Ten rows per column, so the 29 types fill three columns of 10, 10 and 9. Type index 13
        // lands in column 1, row 3, at x 302, y 134.
        const int col = k / 10, row = k % 10;
        const int x = 10 + col * 292, y = 8 + row * 42;
        imgIconType[k] = new QLabel(page);
        imgIconType[k]->setGeometry(x, y, 40, 40);
        imgIconType[k]->setScaledContents(true);
        // File types are numbered from 1, so picture k shows the badge of type k + 1, cropped to
        // its drawn part before it is stretched.
        imgIconType[k]->setPixmap(drawnPart(fileTypeBadge(PreferenceValues::fileTypeName(k + 1))));
        lblIconType[k] = plainLabel(QString::fromLatin1(kIconLabels[k]), page, QRect(x + 46, y, 240, 40));
        lblIconType[k]->setWordWrap(true);
        lblIconType[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return page;
}

// ---------------------------------------------------------------- values to controls

void frmPreferences::showFileTypes()
{
    // The loop runs from 1 because index 0 of the file-type arrays is unused.
    for (int k = 1; k <= kFileTypeCount; ++k)
        setChecked(chkFileType[k], state.values().chkFileType[size_t(k)]);
}

void frmPreferences::showAssocTypes()
{
    for (int k = 1; k <= kFileTypeCount; ++k)
        setChecked(chkAssocFileType[k], state.chkAssocFileType[size_t(k)]);
}

void frmPreferences::showValues()
{
    const PreferenceValues& v = state.values();
    showFileTypes();
    showAssocTypes();
    setChecked(chkMenuAltBackground, v.chkMenuAltBackground);
    // The Select button is enabled only as the stored value says.
    cmdMenuSelect->setEnabled(v.cmdMenuSelectEnabled);
    setChecked(chkStretch, v.chkStretch);
    setChecked(chkCountFileTypes, v.chkCountFileTypes);
    setChecked(chkCountFileSize, v.chkCountFileSize);
    setChecked(chkCountFileColorDepth, v.chkCountFileColorDepth);

    setOption(optDither, v.optDither);
    setOption(optJPGDither, v.optJPGDither);
    setOption(optDCTMethod, v.optDCTMethod);
    setChecked(chkFancyUpsizing, v.chkFancyUpsizing);
    setChecked(chkTwoPassQuantize, v.chkTwoPassQuantize);
    setOption(optJPGDitherSaving, v.optJPGDitherSaving);
    txtJPGQuality->setText(v.txtJPGQuality);
    txtJPGSmoothing->setText(v.txtJPGSmoothing);
    setChecked(chkJPGOptimize, v.chkJPGOptimize);

    {
        // Setting a row's selection emits itemSelectionChanged. Blocking it keeps List1_Click from
        // running, storing again and changing the toolbar while values are only being shown.
        const QSignalBlocker quiet(List1);
        for (int row = 0; row < kToolbarButtonCount; ++row)
            List1->item(row)->setSelected(v.List1[size_t(row)]);
    }
    {
        // Blocking valueChanged keeps the preview from being rebuilt here; showModal's
        // Form_Activate does that afterwards. setValue also clamps a stored value outside 50 to
        // 200 to the slider's range.
        const QSignalBlocker quiet(sldThumbNailSize);
        sldThumbNailSize->setValue(v.sldThumbNailSize);
    }
    setChecked(chkThumbNailStyle, v.chkThumbNailStyle);
}

// ---------------------------------------------------------------- opening and closing

void frmPreferences::Form_Load()
{
    setWindowIcon(main_.windowIcon());
    platform::centreOnScreen(this);
}

void frmPreferences::Form_Activate()
{
    // Rebuilds the size label and the preview from the slider's current value.
    sldThumbNailSize_Change();
}

void frmPreferences::showModal()
{
    // Values are shown first, so the preview that Form_Activate builds uses the slider value just
    // restored.
    showValues();
    Form_Activate();
    platform::ModalRunner<frmPreferences>::show(*this);
    hide(); // a test's runner may leave it shown; the modal loop ends with it hidden already
}

void frmPreferences::cmdOK_Click()
{
    // OK only hides the dialog; each change was stored and applied when it was made.
    hide();
}

void frmPreferences::reject()
{
    cmdOK_Click(); // Esc: every change is already in effect
}

void frmPreferences::closeEvent(QCloseEvent* e)
{
    // The close is ignored, so the dialog is only hidden and the same object serves the next
    // showModal.
    e->ignore();
    cmdOK_Click();
}

// ---------------------------------------------------------------- file types

void frmPreferences::cmdSelectAllTypes_Click()
{
    // The state changes every value at once, and setChecked blocks signals, so the boxes are
    // redrawn from the state afterwards. The buttons below follow the same pattern.
    state.selectAllTypes();
    showFileTypes();
}

void frmPreferences::cmdClearAllTypes_Click()
{
    state.clearAllTypes();
    showFileTypes();
}

void frmPreferences::cmdInvertSelections_Click()
{
    state.invertSelections();
    showFileTypes();
}

void frmPreferences::cmdWebFormats_Click()
{
    state.webFormats();
    showFileTypes();
}

void frmPreferences::cmdMicrosoftFormats_Click()
{
    state.microsoftFormats();
    showFileTypes();
}

void frmPreferences::cmdPortableFormats_Click()
{
    state.portableFormats();
    showFileTypes();
}

void frmPreferences::cmdAssocSelectAll_Click()
{
    // The association operations act on the state's own association array, and only those boxes
    // are redrawn.
    state.assocSelectAll();
    showAssocTypes();
}

void frmPreferences::cmdAssocClearAll_Click()
{
    state.assocClearAll();
    showAssocTypes();
}

void frmPreferences::cmdAssocInvertAll_Click()
{
    state.assocInvertAll();
    showAssocTypes();
}

// ---------------------------------------------------------------- backgrounds

void frmPreferences::lblDekora2Color_Click(int index)
{
    // index is the swatch's colour index, not its position in the row.
    backgrounds_.ApplyMenuColor(index);
}

void frmPreferences::chkMenuAltBackground_Click()
{
    // The state and the Select button follow the box. Turned on, the stored background picture is
    // loaded from the program's folder and applied only if it loads. Turned off, an empty image is
    // passed instead.
    const bool on = chkMenuAltBackground->isChecked();
    state.setMenuAltBackground(on);
    cmdMenuSelect->setEnabled(on);
    // The colour is not painted again here; a swatch or the next start does that.
    if (on) {
        const QImage picture = loadMenuBackground(GetAppPath());
        if (!picture.isNull())
            main_.setAlternateBackground(picture);
    } else {
        main_.setAlternateBackground(QImage());
    }
}

void frmPreferences::cmdMenuSelect_Click()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filters = {menuBackgroundFilter()};
    request.filterIndex = 1;
    const platform::FileDialogAnswer answer = platform::showFileDialog(this, request);
    // A cancelled dialog, or an accepted one with no file name, leaves the background as it was.
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    const MenuBackgroundResult result = storeMenuBackground(answer.fileName, GetAppPath());
    // When the picture cannot be stored, a warning shows the result's message and the current
    // background stays.
    if (!result.stored) {
        platform::messageBox(this, {result.message, QMessageBox::Warning, QMessageBox::Ok});
        return;
    }
    main_.setAlternateBackground(result.picture);
}

void frmPreferences::chkStretch_Click()
{
    state.values().chkStretch = valueOf(chkStretch);
    // The picture to redraw comes from the status bar's panel 2 and the two lists' selections. An
    // empty target means nothing is redrawn.
    const QString target = PreferencesState::stretchRedrawTarget(
        main_.StatusBar1->panelText(2), main_.LstRight->selectedText(), main_.LstLeft->selectedText());
    if (target.isEmpty())
        return;
    // The picture the view already holds is drawn again with its edits; another is loaded.
    const bool held = engine_ && !engine_->isEmpty() && engine_->FileName() == target;
    display_.DrawPicture(target, held ? 1 : 0, display_.GetZoomFactor());
}

void frmPreferences::cmdFileSummary_Click()
{
    // The statistics window, where the program provides it.
    commands_.run(command::ShowStatisticsWindow);
}

// ---------------------------------------------------------------- JPEG display options

void frmPreferences::chkFancyUpsizing_Click()
{
    state.values().chkFancyUpsizing = valueOf(chkFancyUpsizing);
    // With no engine, the value is still stored, so showValues and later starts see it.
    if (engine_)
        engine_->setJpegFancyUpsizing(chkFancyUpsizing->isChecked());
}

void frmPreferences::chkTwoPassQuantize_Click()
{
    state.values().chkTwoPassQuantize = valueOf(chkTwoPassQuantize);
    if (engine_)
        engine_->setJpegTwoPassQuantize(chkTwoPassQuantize->isChecked());
}

void frmPreferences::optDither_Click(int index)
{
    state.values().optDither = index;
    if (engine_)
        engine_->setDitherMode(index);
}

void frmPreferences::optJPGDither_Click(int index)
{
    state.values().optJPGDither = index;
    if (engine_)
        engine_->setJpegDitherMethod(index);
}

void frmPreferences::optDCTMethod_Click(int index)
{
    state.values().optDCTMethod = index;
    if (engine_)
        engine_->setJpegDctMethod(index);
}

void frmPreferences::udStep(QLineEdit* box, int& position, QString& value, int delta)
{
    // upDownStep computes the next value from the typed text, the kept position and the step,
    // within 1 to 100. setText does not emit textEdited, so the stored text is assigned here as
    // well.
    const int n = PreferencesState::upDownStep(box->text(), position, delta, 1, 100);
    value = QString::number(n);
    box->setText(value);
}

// ---------------------------------------------------------------- toolbar and thumbnails

void frmPreferences::List1_Click()
{
    for (int row = 0; row < kToolbarButtonCount; ++row) {
        const bool shown = List1->item(row)->isSelected();
        // Rows count from 0, while the toolbar's buttons count from 1: row 0 shows or hides button
        // 1.
        state.values().List1[size_t(row)] = shown;
        main_.Toolbar1->setButtonVisible(row + 1, shown);
    }
}

void frmPreferences::sldThumbNailSize_Scroll(int value)
{
    lblThumbNailSizeValue->setText(PreferencesState::thumbNailSizeText(value));
}

void frmPreferences::sldThumbNailSize_Change()
{
    // n is within 50 to 200. The preview is resized to n x n and cleared, so an earlier thumbnail
    // does not stay.
    const int n = sldThumbNailSize->value();
    state.values().sldThumbNailSize = n;
    lblThumbNailSizeValue->setText(PreferencesState::thumbNailSizeText(n));
    Image1->resize(n, n);
    Image1->clear();
    if (!engine_ || engine_->isEmpty())
        return; // nothing held: an empty preview
    // The engine is given the thumbnail style and size only for this one Picture call. Both are
    // set to 0 straight after it.
    engine_->setAppearance(chkThumbNailStyle->isChecked() ? 1 : 0);
    engine_->setThumbnailSize(n);
    const QImage thumb = engine_->Picture();
    engine_->setThumbnailSize(0);
    engine_->setAppearance(0);
    // Not stretched: the preview takes the thumbnail's own size.
    if (!thumb.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(thumb));
        // The preview takes the thumbnail's own size, which may differ from n x n.
        Image1->resize(thumb.size());
    }
}

void frmPreferences::chkThumbNailStyle_Click()
{
    state.values().chkThumbNailStyle = valueOf(chkThumbNailStyle);
    // A change of style renders the preview again at the current size.
    sldThumbNailSize_Change();
}

} // namespace vv
