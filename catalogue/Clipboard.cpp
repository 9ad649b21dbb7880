#include "Clipboard.h"

#include "Dekora2.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "PictureDisplay.h"
#include "Transitional.h"
#include "platform/Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <zlib.h>

namespace vv {

namespace {
void complain(const char* text)
{
    platform::messageBox(Dekora2::instance(), {QString::fromLatin1(text), QMessageBox::Warning, QMessageBox::Ok});
}

const QString kPngType = QStringLiteral("image/png");
const QString kBmpType = QStringLiteral("image/bmp");
const QString kQtImageType = QStringLiteral("application/x-qt-image");

void putBigEndian(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}
} // namespace

QByteArray storedPng(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const bool alpha = picture.hasAlphaChannel();
    // Rows in the PNG's own byte order: R, G, B (and A, not premultiplied).
    const QImage rows = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const qint64 rowBytes = qint64(rows.width()) * (alpha ? 4 : 3);
    const qint64 raw = qint64(rows.height()) * (rowBytes + 1); // a filter byte (none) before each row
    constexpr qint64 kBlock = 65535;                            // the largest stored deflate block
    constexpr qint64 kChunk = qint64(1) << 20;                  // IDAT chunks of 1 MB
    const qint64 zlib = 2 + (raw + kBlock - 1) / kBlock * 5 + raw + 4;

    QByteArray out;
    out.reserve(8 + 25 + zlib + (zlib / kChunk + 1) * 12 + 12);
    out.append("\x89PNG\r\n\x1a\n", 8);
    qsizetype chunkStart = 0;
    auto openChunk = [&](const char* type) {
        chunkStart = out.size();
        putBigEndian(out, 0); // the length, filled in when the chunk closes
        out.append(type, 4);
    };
    auto closeChunk = [&] {
        const qint64 length = out.size() - chunkStart - 8;
        for (int i = 0; i < 4; ++i)
            out[chunkStart + i] = char(quint32(length) >> (24 - 8 * i));
        const auto* typeAndData = reinterpret_cast<const Bytef*>(out.constData() + chunkStart + 4);
        putBigEndian(out, quint32(crc32_z(crc32(0, nullptr, 0), typeAndData, size_t(length + 4))));
    };

    openChunk("IHDR");
    putBigEndian(out, quint32(rows.width()));
    putBigEndian(out, quint32(rows.height()));
    out.append(char(8));               // bits a channel
    out.append(char(alpha ? 6 : 2));   // RGBA or RGB
    out.append(3, char(0));            // deflate, adaptive filtering, no interlace
    closeChunk();

    // The zlib stream, cut into IDAT chunks as it goes.
    openChunk("IDAT");
    auto appendZlib = [&](const char* data, qint64 n) {
        while (n > 0) {
            const qint64 room = kChunk - (out.size() - chunkStart - 8);
            if (room == 0) {
                closeChunk();
                openChunk("IDAT");
                continue;
            }
            const qint64 k = std::min(n, room);
            out.append(data, qsizetype(k));
            data += k;
            n -= k;
        }
    };
    appendZlib("\x78\x01", 2); // deflate with a 32 KB window, no dictionary, fastest level
    uLong adler = adler32(0, nullptr, 0);
    qint64 rawLeft = raw, blockLeft = 0;
    auto put = [&](const char* data, qint64 n) {
        adler = adler32_z(adler, reinterpret_cast<const Bytef*>(data), size_t(n));
        while (n > 0) {
            if (blockLeft == 0) {
                blockLeft = std::min(kBlock, rawLeft);
                const quint16 len = quint16(blockLeft), nlen = quint16(~len);
                const char header[5] = {char(rawLeft == blockLeft ? 1 : 0), char(len), char(len >> 8), char(nlen),
                                        char(nlen >> 8)};
                appendZlib(header, 5);
            }
            const qint64 k = std::min(n, blockLeft);
            appendZlib(data, k);
            data += k;
            n -= k;
            blockLeft -= k;
            rawLeft -= k;
        }
    };
    for (int y = 0; y < rows.height(); ++y) {
        put("", 1); // filter: none
        put(reinterpret_cast<const char*>(rows.constScanLine(y)), rowBytes);
    }
    const char check[4] = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    appendZlib(check, 4);
    closeChunk();

    openChunk("IEND");
    closeChunk();
    return out;
}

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

void CopyPictureLink()
{
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) {
        complain("Vistrel-Viewer experienced problems trying to copy the current image name link to the clipboard.  "
                 "It is possible that the current image is not a clipboard compatible format.");
        return;
    }
    cb->clear();
    cb->setText(Dekora2::instance()->LstRight->selectedText()); // as the list holds it
}

void CopyPictureToClipboard()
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
    ImageEngine* engine = viewEngine();
    QImage picture;
    if (engine->FileName() == transitional::state().CurrentFile && engine->ensureFullPicture())
        picture = engine->heldPicture();
    if (picture.isNull())
        picture = Dekora2::instance()->Picture1->image1Picture();
    if (picture.isNull()) {
        complain(failure);
        return;
    }
    cb->setMimeData(new PictureMimeData(picture));
}

} // namespace vv
