/*
 * Builds two modal slider dialogs that change the picture held by the display's view engine and
 * preview the result beside the picture as it was. AdjustDialog lays out the title band, the
 * Original and Modified previews, a grid of slider rows that each subclass adds through addRow,
 * and the OK and Reset buttons. showModal refreshes both previews and calls the adjuster's begin
 * before the dialog appears, so every later apply, restore or rebased query follows that call. A
 * released thumb or any setValue fires valueChanged, whose handler builds a table from all current
 * slider values, applies it and refreshes the Modified preview.
 */
#include "AdjustDialogs.h"

#include "Backgrounds.h"
#include "Dekora2.h"
#include "PictureDisplay.h"
#include "PixelOps.h"
#include "Viewers.h"
#include "platform/ModalRunner.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

namespace vv {

namespace {
// Background of the title band, behind black text.
const QColor kLightYellow(0xFF, 0xFF, 0x80); // &H0080FFFF&

// Makes one sunken preview square fixed at kPreviewSide on each side, so both preview columns keep
// one size whatever picture they show.
QLabel* previewBox(QWidget* parent)
{
    auto* box = new QLabel(parent);
    box->setFixedSize(AdjustDialog::kPreviewSide, AdjustDialog::kPreviewSide);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setScaledContents(true); // the picture is stretched over the square box
    return box;
}

// A null picture gives an empty pixmap, which clears the box without handing a null image to
// scaledTo.
void setPreview(QLabel* box, const QImage& picture)
{
    const int side = AdjustDialog::kPreviewSide;
    box->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(scaledTo(picture, side, side)));
}

// Text for a value label, e.g. -35 becomes "-35".
QString number(int v)
{
    return QString::number(v);
}
} // namespace

// ---------------------------------------------------------------- shared

AdjustDialog::AdjustDialog(Dekora2& main, PictureDisplay& display, const QString& caption, const QString& band,
                           const QString& frameCaption, bool fixedSize)
    : QDialog(nullptr, fixedSize ? Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                 : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , main_(main)
    , display_(display)
    , adjuster_(display.viewEngine())
{
    setWindowTitle(caption);
    setModal(true);
    setWindowIcon(main.windowIcon());

    auto* layout = new QVBoxLayout(this);
    TitleBand = new QLabel(band, this);
    TitleBand->setAlignment(Qt::AlignCenter);
    TitleBand->setAutoFillBackground(true);
    QPalette yellow = TitleBand->palette();
    yellow.setColor(QPalette::Window, kLightYellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    TitleBand->setPalette(yellow);
    QFont bold = TitleBand->font();
    bold.setBold(true);
    // The band's font is bold and 1.2 times the default size, e.g. 9 points become 10.8.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    TitleBand->setFont(bold);
    TitleBand->setMinimumHeight(28);
    layout->addWidget(TitleBand);

    auto* frame2 = new QGroupBox(this);
    auto* pictures = new QHBoxLayout(frame2);
    // Builds one preview column, box centred above its caption, and hands the new widgets back
    // through the reference parameters so the matching members are filled.
    auto column = [&](QLabel*& box, QLabel*& caption, const QString& text) {
        auto* col = new QVBoxLayout;
        box = previewBox(frame2);
        caption = new QLabel(text, frame2);
        caption->setAlignment(Qt::AlignCenter);
        col->addWidget(box, 0, Qt::AlignHCenter);
        col->addWidget(caption);
        pictures->addLayout(col);
    };
    column(imgOriginal, lblOriginal, QStringLiteral("Original"));
    column(imgModified, lblModified, QStringLiteral("Modified"));
    layout->addWidget(frame2);

    auto* frame1 = new QGroupBox(frameCaption, this);
    rows_ = new QGridLayout(frame1);
    // Column 1 holds the sliders, so any extra width goes to them rather than to the captions or
    // value labels.
    rows_->setColumnStretch(1, 1);
    layout->addWidget(frame1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command2 = new QPushButton(QStringLiteral("&OK"), this);
    Command1 = new QPushButton(QStringLiteral("R&eset"), this);
    // As the default button, OK is pressed by Enter.
    Command2->setDefault(true);
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    // A fixed-size dialog follows its layout's size hint and cannot be resized; the other opens at
    // 440 by 400 and can be.
    if (fixedSize)
        layout->setSizeConstraint(QLayout::SetFixedSize);
    else
        resize(440, 400);

    connect(Command2, &QPushButton::clicked, this, &AdjustDialog::Command2_Click);
    // Reset is the subclass's override, which sets its sliders to 0; each slider that actually
    // moves then runs its own change handler.
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

QSlider* AdjustDialog::addRow(const QString& caption, QRgb colour, QLabel** value)
{
    // rowCount gives the row after those in use, so rows stack in the order of the addRow calls.
    const int row = rows_->rowCount();
    auto* label = new QLabel(caption, this);
    auto* slider = new QSlider(Qt::Horizontal, this);
    // Values run from -100 to 100 with 0 as no change; a page step moves 5, e.g. PageUp from 10 to
    // 15.
    slider->setRange(-100, 100);
    slider->setValue(0);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    // A drag only moves the labels; the picture is adjusted when the thumb is released.
    slider->setTracking(false);
    slider->setMinimumWidth(240);
    // The label's mnemonic, such as Alt+R for "&Red", moves focus to the slider.
    label->setBuddy(slider);
    *value = new QLabel(QStringLiteral("0"), this);
    (*value)->setMinimumWidth(36);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a colour of exactly 0 keeps the default palette; qRgb(0, 0, 0) carries full alpha, so
    // it is not 0 and would still colour the row black.
    if (colour != 0) {
        for (QLabel* l : {label, *value}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, QColor(colour));
            l->setPalette(p);
        }
    }
    rows_->addWidget(label, row, 0);
    rows_->addWidget(slider, row, 1);
    rows_->addWidget(*value, row, 2);
    return slider;
}

void AdjustDialog::showModal()
{
    // Previews and the adjuster's begin are set before the dialog is sized and shown.
    Form_Activate();
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        adjustSize();
        // rect().center() of a 440 by 400 dialog is (219, 199), so on an available area centred at
        // (960, 520) the dialog's corner goes to (741, 321); without a primary screen it keeps its
        // place.
        move(s->availableGeometry().center() - rect().center());
    }
    // This dialog may be unloaded while it is shown (its close box): nothing of it is used after.
    platform::ModalRunner<AdjustDialog>::show(*this);
}

void AdjustDialog::Form_Activate()
{
    // Both previews show what the main window shows now; the sliders keep their places.
    const QImage shown = main_.Picture1->image1Picture();
    setPreview(imgOriginal, shown);
    setPreview(imgModified, shown);
    adjuster_.begin();
}

// Called after every apply, so the Modified preview always shows the engine's latest result.
void AdjustDialog::showModified()
{
    setPreview(imgModified, adjuster_.picture());
    // Another entry was shown under the dialog: "Original" is that entry now.
    if (adjuster_.rebased())
        setPreview(imgOriginal, main_.Picture1->image1Picture());
}

void AdjustDialog::Command2_Click()
{
    // The main window takes the adjusted picture before the dialog goes; unlike reject, nothing is
    // restored.
    display_.RefreshPictureFromEngine();
    hide(); // stays loaded: the next opening shows the same slider places
    QDialog::accept();
}

void AdjustDialog::reject()
{
    // The close box: what the engine held when the dialog opened comes back, and the dialog is
    // unloaded, so the next opening starts with every slider at 0.
    adjuster_.restore();
    QDialog::reject();
    // Emitted last, after the restore and the close, since the owner deletes the dialog on this
    // signal.
    emit unloaded();
}

// Fills the whole dialog with its window colour, then draws the shared background picture unscaled
// at the top left; beyond that picture the plain colour shows.
void AdjustDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawImage(0, 0, frmBackgroundPicture()); // Image1: the shared picture at its own size
}

// ---------------------------------------------------------------- colour balance

frmAdjustColorBalance::frmAdjustColorBalance(Dekora2& main, PictureDisplay& display)
    : AdjustDialog(main, display, QStringLiteral("Image Color Balance Adjustment"), QStringLiteral("Color Balance"),
                   QStringLiteral("Image Color Adjustment"), true)
{
    // Each caption and value label takes its channel's colour.
    HScroll3[0] = addRow(QStringLiteral("&Red"), qRgb(0xC0, 0, 0), &lblRedBalance);
    HScroll3[1] = addRow(QStringLiteral("&Green"), qRgb(0, 0x80, 0), &lblGreenBalance);
    HScroll3[2] = addRow(QStringLiteral("&Blue"), qRgb(0, 0, 0xC0), &lblBlueBalance);
    for (int i = 0; i < 3; ++i) {
        // sliderMoved only updates the labels while a thumb is dragged; valueChanged is what
        // adjusts the picture.
        connect(HScroll3[i], &QSlider::sliderMoved, this, [this, i] { HScroll3_Scroll(i); });
        connect(HScroll3[i], &QSlider::valueChanged, this, [this, i] { HScroll3_Change(i); });
    }
}

// The index is not used: all three labels are refreshed from the current slider positions.
void frmAdjustColorBalance::HScroll3_Scroll(int)
{
    // While a thumb moves, its position is the slider's, not yet its value.
    lblRedBalance->setText(number(HScroll3[0]->sliderPosition()));
    lblGreenBalance->setText(number(HScroll3[1]->sliderPosition()));
    lblBlueBalance->setText(number(HScroll3[2]->sliderPosition()));
}

// Whichever slider changed, all three values build one table, e.g. red 20, green 0 and blue -10
// give balanceTable(20, 0, -10).
void frmAdjustColorBalance::HScroll3_Change(int)
{
    const int red = HScroll3[0]->value(), green = HScroll3[1]->value(), blue = HScroll3[2]->value();
    adjuster_.apply(ColourAdjuster::balanceTable(red, green, blue));
    lblRedBalance->setText(number(red));
    lblGreenBalance->setText(number(green));
    lblBlueBalance->setText(number(blue));
    showModified();
}

void frmAdjustColorBalance::Command1_Click()
{
    // Resetting with red and blue both moved applies twice: first with red at 0 and blue still at
    // its old value, then with all three at 0.
    for (QSlider* s : HScroll3)
        s->setValue(0); // a slider that moves adjusts; one already at 0 does nothing
}

// ---------------------------------------------------------------- brightness and contrast

frmAdjustContrastandBrightness::frmAdjustContrastandBrightness(Dekora2& main, PictureDisplay& display)
    : AdjustDialog(main, display, QStringLiteral("Image Brightness and Contrast Adjustment"), QStringLiteral("Brightness and Contrast"),
                   QStringLiteral("Image Adjustments"), false)
{
    // A colour of 0 leaves these rows in the default palette; Brightness has no mnemonic.
    HScroll1 = addRow(QStringLiteral("Brightness"), 0, &lblBrightness);
    HScroll2 = addRow(QStringLiteral("&Contrast"), 0, &lblContrast);
    connect(HScroll1, &QSlider::sliderMoved, this, &frmAdjustContrastandBrightness::HScroll1_Scroll);
    connect(HScroll2, &QSlider::sliderMoved, this, &frmAdjustContrastandBrightness::HScroll2_Scroll);
    connect(HScroll1, &QSlider::valueChanged, this, &frmAdjustContrastandBrightness::HScroll1_Change);
    connect(HScroll2, &QSlider::valueChanged, this, &frmAdjustContrastandBrightness::HScroll2_Change);
}

void frmAdjustContrastandBrightness::HScroll1_Scroll()
{
    lblBrightness->setText(number(HScroll1->sliderPosition()));
}

void frmAdjustContrastandBrightness::HScroll2_Scroll()
{
    lblContrast->setText(number(HScroll2->sliderPosition()));
}

void frmAdjustContrastandBrightness::apply()
{
    // Brightness first, then contrast, whichever slider moved.
    adjuster_.apply(ColourAdjuster::brightnessContrastTable(HScroll1->value(), HScroll2->value()));
}

void frmAdjustContrastandBrightness::HScroll1_Change()
{
    apply();
    lblBrightness->setText(number(HScroll1->value()));
    showModified();
}

void frmAdjustContrastandBrightness::HScroll2_Change()
{
    apply();
    lblContrast->setText(number(HScroll2->value()));
    showModified();
}

void frmAdjustContrastandBrightness::Command1_Click()
{
    // With both sliders moved, this applies twice: first with brightness 0 and the old contrast,
    // then with both at 0.
    HScroll1->setValue(0);
    HScroll2->setValue(0);
}

// ---------------------------------------------------------------- openers

void Viewers::mnuEditImageColorBalances_Click()
{
    // The dialog keeps its slider places between openings unless the close box unloaded it.
    colorBalance->showModal();
}

void Viewers::mnuEditImageContrast_Click()
{
    contrastAndBrightness->showModal();
}

} // namespace vv
