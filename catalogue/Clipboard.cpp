#include "Clipboard.h"

#include "Dekora2.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "AppState.h"
#include "CommandTable.h"
#include "codecs/StoredPng.h"
#include "platform/Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vv {

namespace {
const QString kPngType = QStringLiteral("image/png");
const QString kBmpType = QStringLiteral("image/bmp");
const QString kQtImageType = QStringLiteral("application/x-qt-image");
} // namespace

PictureMimeData::PictureMimeData(const QImage& picture)
    : picture_(picture)
{
}

QStringList PictureMimeData::formats() const
{
    // The toolkit adds every image type it can write to a list naming its own image type, slow
    // encoders among them; the quick ones alone are offered.
    return {kPngType, kBmpType};
}

bool PictureMimeData::hasFormat(const QString& mimeType) const
{
    return mimeType == kQtImageType || formats().contains(mimeType);
}

QVariant PictureMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == kQtImageType)
        return picture_;
    if (mimeType == kPngType && type.id() != QMetaType::QImage)
        return storedPng(picture_);
    // BMP is close to the pixels already: the toolkit's own writer serves it from the picture.
    return QMimeData::retrieveData(mimeType, type);
}

Clipboard::Clipboard(AppState& state, Dekora2& main, PictureDisplay& display, CommandTable& commands)
    : state_(state), main_(main), display_(display)
{
    commands.add(QStringLiteral("mnuEditCopyPictureLink"), [this] { CopyPictureLink(); });
    commands.add(QStringLiteral("mnuPictureCopy"), [this] { CopyPictureToClipboard(); });
    commands.add(QStringLiteral("Copy"), [this] { CopyPictureToClipboard(); });
}

void Clipboard::complain(const char* text)
{
    platform::messageBox(&main_, {QString::fromLatin1(text), QMessageBox::Warning, QMessageBox::Ok});
}

void Clipboard::CopyPictureLink()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) {
        complain("Vistrel-Viewer experienced problems trying to copy the current image name link to the clipboard.  "
                 "It is possible that the current image is not a clipboard compatible format.");
        return;
    }
    cb->clear();
    cb->setText(main_.LstRight->selectedText()); // as the list holds it
}

void Clipboard::CopyPictureToClipboard()
{
    QClipboard* cb = QGuiApplication::clipboard();
    const char* failure = "Vistrel-Viewer experienced problems trying to copy the current image to the clipboard.  "
                          "It is possible that the current image is not a clipboard compatible format.";
    if (!cb) {
        complain(failure);
        return;
    }
    cb->clear();
    // The full picture with its edits (the pane may hold a reduced decode). Linux desktops have no
    // metafile clipboard format, so metafiles go as pictures too.
    ImageEngine* engine = display_.viewEngine();
    QImage picture;
    if (engine->FileName() == state_.CurrentFile && engine->ensureFullPicture())
        picture = engine->heldPicture();
    if (picture.isNull())
        picture = main_.Picture1->image1Picture();
    if (picture.isNull()) {
        complain(failure);
        return;
    }
    cb->setMimeData(new PictureMimeData(picture));
}

} // namespace vv
