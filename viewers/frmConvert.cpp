/*
 * Converts the pictures in the display list to BMP or JPEG in a batch. The menu command runs the
 * modal type dialog and reads its chosen format and folder box into ConvertSettings, together with
 * the batch engine instance's JPEG settings. It then shows the modeless progress window while a
 * BatchConverter commits one entry at a time, yielding to events between steps so that an exit
 * request can end the run. The type dialog is kept between runs and keeps its choices, unless its
 * close box or Esc ended it; in that case the command unloads it.
 */
#include "frmConvert.h"

#include "AppState.h"
#include "Backgrounds.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "Startup.h"
#include "Viewers.h"
#include "platform/Dialogs.h"
#include "platform/ModalRunner.h"
#include "platform/Yield.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace vv {

namespace {
// Centres the widget on the primary screen's free area; with no primary screen it stays where it
// is.
void centre(QWidget* w)
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}
} // namespace

// ---------------------------------------------------------------- type dialog

frmConvertFileType::frmConvertFileType(const QIcon& icon)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Convert File Type"));
    setModal(true);
    setFixedSize(400, 188);
    setWindowIcon(icon);

    lblInfo = new QLabel(QStringLiteral("Please select a file type to convert images to:"), this);
    lblInfo->setGeometry(16, 12, 368, 20);
    const char* captions[2] = {"(.BMP) Microsoft WIndows Bitmap", "(.JPG) - Joint Photographics Experts Group"};
    for (int i = 0; i < 2; ++i) {
        optFileType[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        optFileType[i]->setGeometry(28, 40 + i * 26, 356, 22);
        QPalette teal = optFileType[i]->palette();
        teal.setColor(QPalette::WindowText, QColor(0x00, 0xC0, 0xC0)); // &H00C0C000&
        teal.setColor(QPalette::ButtonText, QColor(0x00, 0xC0, 0xC0));
        optFileType[i]->setPalette(teal);
    }
    chkAddConvertFolder = new QCheckBox(QStringLiteral("Add Convert Folder"), this);
    chkAddConvertFolder->setGeometry(28, 98, 356, 22);
    cmdConvert = new QPushButton(QStringLiteral("&Convert"), this);
    cmdConvert->setGeometry(196, 144, 90, 28);
    cmdConvert->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("C&ancel"), this);
    cmdCancel->setGeometry(294, 144, 90, 28);
    connect(cmdConvert, &QPushButton::clicked, this, &frmConvertFileType::cmdConvert_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmConvertFileType::cmdCancel_Click);
}

void frmConvertFileType::showModal()
{
    centre(this);
    platform::ModalRunner<frmConvertFileType>::show(*this);
}

void frmConvertFileType::cmdConvert_Click()
{
    hide(); // the choices stay as set for the next conversion
    QDialog::accept();
}

void frmConvertFileType::cmdCancel_Click()
{
    // Cancel clears the choice so that the command finds no format and returns. An auto-exclusive
    // button cannot be unchecked, so exclusivity is switched off around each setChecked(false).
    for (QRadioButton* o : optFileType) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    hide();
    // QDialog::reject is called directly, skipping this class's override, so Cancel does not set
    // closedByCloseBox_ and the command keeps the dialog with its folder box as it was.
    QDialog::reject();
}

void frmConvertFileType::reject()
{
    // The close box (or Esc) unloads the dialog: the command then finds no type chosen.
    closedByCloseBox_ = true;
    QDialog::reject();
}

bool frmConvertFileType::chosenFormat(PictureFormat& format) const
{
    for (const QRadioButton* o : optFileType) {
        if (!o->isChecked())
            continue;
        // Characters 2 to 5 of the caption give the type.
        format = o->text().mid(1, 4).toUpper() == QLatin1String(".JPG") ? PictureFormat::Jpeg : PictureFormat::Bmp;
        return true;
    }
    return false;
}

void frmConvertFileType::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawImage(0, 0, frmBackgroundPicture());
}

// ---------------------------------------------------------------- progress window

frmConvertFileName::frmConvertFileName(const QIcon& icon)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - Converting"));
    setModal(false);
    setFixedSize(520, 112);
    setWindowIcon(icon);
    lblInfo = new QLabel(QStringLiteral("Converting File:"), this);
    lblInfo->setGeometry(16, 12, 488, 20);
    lblFileName = new QLabel(this);
    lblFileName->setGeometry(16, 40, 488, 20);
    lblConvertFileName = new QLabel(this);
    lblConvertFileName->setGeometry(16, 70, 488, 20);
    // Plain text, so a file name containing markup is shown as written rather than read as rich
    // text.
    for (QLabel* l : {lblFileName, lblConvertFileName}) {
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
    }
}

void frmConvertFileName::closeEvent(QCloseEvent* e)
{
    e->ignore(); // no close box: the conversion hides it when it ends
}

void frmConvertFileName::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawImage(0, 0, frmBackgroundPicture());
}

// ---------------------------------------------------------------- the command

void Viewers::mnuFileBatchConvertImages_Click()
{
    if (converting_)
        return; // a second start while one runs is ignored
    frmConvertFileType* type = convertFileType.get();
    type->showModal();
    // An exit requested during the modal wait ends the command before any conversion.
    if (state_.exitRequested)
        return;
    if (type->closedByCloseBox()) {
        convertFileType.unload(); // a fresh dialog has no type chosen
        return;
    }
    ConvertSettings settings;
    if (!type->chosenFormat(settings.format))
        return;
    settings.convertFolder = type->chkAddConvertFolder->isChecked();
    // The batch instance's own JPEG settings, which nothing in the program changes.
    const ImageEngine* batch = engineWindow_.Batch;
    settings.decode = batch->jpegDecodeOptions();
    settings.save = batch->jpegSaveOptions();

    // converting_ makes the guard above ignore a second start until the loop ends, whether it ends
    // normally or through an exit request.
    converting_ = true;
    frmConvertFileName* progress = convertFileName.get();
    progress->show();
    // The list as it is now: later changes to it do not reach this run.
    QStringList sources;
    ListBox* list = main_.LstRight;
    for (int i = 0; i < list->count(); ++i)
        sources << list->text(i);
    BatchConverter converter(sources, settings);
    // Lets queued events run, so the progress labels repaint and an exit can be requested. It
    // returns false once an exit has been requested, which stops this loop, and it is also handed
    // to commit.
    auto yield = [this] {
        platform::yieldToEvents();
        return !state_.exitRequested;
    };
    // Each entry yields twice, before and after its labels change, so the progress window shows
    // the names before that entry is committed.
    for (int i = 0; i < converter.count(); ++i) {
        if (!yield())
            break;
        progress->lblFileName->setText(converter.entry(i).source);
        progress->lblConvertFileName->setText(converter.entry(i).target);
        if (!yield())
            break;
        converter.commit(i, yield);
    }
    converting_ = false;
    progress->hide();
    if (state_.exitRequested) {
        converter.stop(); // whole files only: the ones not committed are removed
        return;
    }
    // An empty report means there is nothing to tell and no box is shown; otherwise the report
    // appears as a warning with one OK button.
    const QString report = converter.report();
    if (!report.isEmpty())
        platform::messageBox(&main_, {report, QMessageBox::Warning, QMessageBox::Ok});
}

} // namespace vv
