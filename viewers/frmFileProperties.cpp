/*
 * Shows the properties of the picture selected in the main window's right list in a fixed-size
 * modal dialog. readFileProperties fills the seven value labels and the thumbnail through the
 * probe engine instance. It runs once per instance, from a queued call made on the first show, so
 * the window is already on screen when the file is read. Every way of closing emits unloaded, and
 * the owner deletes the window, so each opening gets a new instance.
 */
#include "frmFileProperties.h"

#include "AppState.h"
#include "Backgrounds.h"
#include "Dekora2.h"
#include "EngineWindow.h"
#include "FileProperties.h"
#include "ListBox.h"
#include "Startup.h"
#include "Viewers.h"
#include "platform/ModalRunner.h"
#include "platform/Yield.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace vv {

namespace {
const QColor kGrey(0xC0, 0xC0, 0xC0);
}

frmFileProperties::frmFileProperties(AppState& state, Dekora2& main, checkjpg& engineWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , state_(state)
    , main_(main)
    , engineWindow_(engineWindow)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - File Properties"));
    setModal(true);
    setFixedSize(440, 372);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    setPalette(pal);
    setWindowIcon(main.windowIcon());

    auto* frame = new QGroupBox(QStringLiteral("File Properties"), this);
    frame->setGeometry(12, 10, 416, 312);
    // The seven captions are placed 22 pixels apart and line up with lblFileInfo[0..6], which take
    // values[0..6] of the property texts.
    const char* captions[7] = {"File Name:", "File Size:", "Image Width:", "Image Height:",
                               "Image Colors:", "File Date:", "File Time:"};
    for (int i = 0; i < 7; ++i) {
        const int y = 26 + i * 22;
        auto* caption = new QLabel(QString::fromLatin1(captions[i]), frame);
        caption->setGeometry(10, y, 96, 20);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblFileInfo[i] = new QLabel(frame);
        lblFileInfo[i]->setGeometry(114, y, 292, 20);
        lblFileInfo[i]->setTextFormat(Qt::PlainText); // names from outside are plain text
    }
    auto* thumbCaption = new QLabel(QStringLiteral("File Thumbnail:"), frame);
    thumbCaption->setGeometry(10, 186, 96, 20);
    thumbCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    imgThumbNail = new QLabel(frame);
    imgThumbNail->setGeometry(114, 186, 292, 118);
    imgThumbNail->setAlignment(Qt::AlignLeft | Qt::AlignTop); // at the picture's own size, never stretched

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setGeometry(338, 332, 90, 28);
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &frmFileProperties::cmdClose_Click);
}

void frmFileProperties::showModal()
{
    // With no primary screen the dialog opens where it already was.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    platform::ModalRunner<frmFileProperties>::show(*this);
}

void frmFileProperties::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Filled once the window is up, as its activation does.
    if (!activated_) {
        activated_ = true;
        QMetaObject::invokeMethod(this, &frmFileProperties::Form_Activate, Qt::QueuedConnection);
    }
}

void frmFileProperties::Form_Activate()
{
    ShowFileProperties();
    platform::yieldToEvents();
}

void frmFileProperties::ShowFileProperties()
{
    // The path is read when the fill runs, so it is the selection in place as the window opens
    // that gets measured.
    const QString path = main_.LstRight->selectedText();
    const FilePropertyTexts t = readFileProperties(path, engineWindow_.Probe, GetAppPath(), state_);
    if (state_.exitRequested)
        return; // the program ended while the file was read
    for (int i = 0; i < 7; ++i)
        lblFileInfo[i]->setText(t.values[size_t(i)]);
    // A null thumbnail sets an empty pixmap, which leaves the label blank.
    imgThumbNail->setPixmap(t.thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(t.thumbnail));
}

void frmFileProperties::cmdClose_Click()
{
    hide();
    QDialog::accept();
    // Unloaded: the next opening starts with empty values.
    emit unloaded();
}

void frmFileProperties::reject()
{
    cmdClose_Click(); // Esc, or a window manager's close, closes like the button
}

void frmFileProperties::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The grey shows in any area the background picture does not cover.
    p.fillRect(rect(), kGrey);
    p.drawImage(0, 0, frmBackgroundPicture());
}

void Viewers::mnuFileProperties_Click()
{
    fileProperties->showModal();
}

} // namespace vv
