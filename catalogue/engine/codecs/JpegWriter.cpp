// SaveJpeg: the picture compressed into memory by jpeglib, then written in one go through
// QSaveFile, so a failure at any step leaves the target as it was.

#include "../JpegWriter.h"

#include <QSaveFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>

#include <jerror.h>
#include <jpeglib.h>

namespace vv {

namespace {

// pub must stay the first member: jumpOnError casts the jpeg_error_mgr pointer jpeglib holds back
// to the whole struct to reach jump and message.
struct WriterErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Stands in for jpeglib's error_exit, which must not return. It formats the error text into
// message, then jumps back to the setjmp in compress, which then returns false.
[[noreturn]] void jumpOnError(j_common_ptr c)
{
    auto* m = reinterpret_cast<WriterErrorManager*>(c->err);
    c->err->format_message(c, m->message);
    std::longjmp(m->jump, 1);
}

// Warnings from jpeglib are dropped rather than printed.
void printNothing(j_common_ptr) {}

// One channel for grey pictures: grey formats, and palettes whose every entry is grey.
bool isGrey(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        return true;
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        const QList<QRgb> table = image.colorTable();
        // An empty colour table counts as not grey, because all_of alone would say true.
        return !table.isEmpty() && std::all_of(table.begin(), table.end(), [](QRgb c) {
            return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
        });
    }
    default:
        return false;
    }
}

// The jpeglib part. Only trivially destructible locals: a longjmp lands in this frame.
// *buffer is jpeglib's malloc'ed output, which the caller frees whatever happens.
bool compress(jpeg_compress_struct& c, WriterErrorManager& err, const QImage& src, bool grey,
              const JpegSaveOptions& options, unsigned char** buffer, unsigned long* size)
{
    // setjmp gives 0 on the way in; it gives non-zero only when jumpOnError lands here.
    if (setjmp(err.jump))
        return false;
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, buffer, size);
    c.image_width = JDIMENSION(src.width());
    c.image_height = JDIMENSION(src.height());
    if (grey) {
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
    } else {
        c.input_components = 4;
        // Format_RGB32 keeps each pixel as the word 0xffRRGGBB, so in memory the bytes run B,G,R,X
        // on little-endian machines and X,R,G,B on big-endian ones.
        c.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(options.quality, 1, 100), TRUE);
    // The higher the smoothing option, the less jpeglib smooths: an option of 100 gives a factor
    // of 0, and an option of 1 gives 99.
    c.smoothing_factor = 100 - std::clamp(options.smoothing, 1, 100);
    c.optimize_coding = options.optimize ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    const uchar* bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    // Rows go to jpeglib in bands of up to 16; a 40-row picture goes as 16, 16 and 8.
    constexpr int kBand = 16;
    JSAMPROW rows[kBand];
    while (c.next_scanline < c.image_height) {
        const int y0 = int(c.next_scanline);
        const int n = std::min(kBand, src.height() - y0);
        for (int i = 0; i < n; ++i)
            rows[i] = const_cast<JSAMPROW>(bits + (y0 + i) * stride); // jpeglib only reads them
        if (jpeg_write_scanlines(&c, rows, JDIMENSION(n)) == 0)
            return false;
    }
    jpeg_finish_compress(&c);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage& image, const JpegSaveOptions& options, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (image.isNull())
        return fail(QStringLiteral("there is no picture to save"));
    const bool grey = isGrey(image);
    const QImage src = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (src.isNull())
        return fail(QStringLiteral("not enough memory"));

    jpeg_compress_struct c{};
    WriterErrorManager err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.output_message = printNothing;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = compress(c, err, src, grey, options, &buffer, &size);
    // Runs on both success and failure, so jpeglib's working memory is released either way. The
    // output buffer is separate and is freed below.
    jpeg_destroy_compress(&c);
    QByteArray bytes;
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    if (!ok)
        return fail(err.message[0] ? QString::fromLocal8Bit(err.message) : QStringLiteral("cannot compress the picture"));
    // An empty array is the failure signal saveJpeg checks, so empty output cannot pass as
    // success.
    if (bytes.isEmpty())
        return fail(QStringLiteral("not enough memory"));
    return bytes;
}

bool saveJpeg(const QImage& image, const QString& path, const JpegSaveOptions& options, QString* error)
{
    // On failure, encodeJpeg has already filled *error.
    const QByteArray bytes = encodeJpeg(image, options, error);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    // Each step runs only if the one before succeeded. commit is what replaces the target with the
    // new bytes.
    bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        const QString why = file.errorString();
        // The reason is read first. cancelWriting then discards the partial output, so the target
        // is left untouched.
        file.cancelWriting();
        if (error)
            *error = why.isEmpty() ? QStringLiteral("cannot write the file") : why;
        return false;
    }
    return true;
}

} // namespace vv
