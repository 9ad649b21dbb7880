// SaveJpeg: the picture compressed by jpeglib straight into an AtomicFile, so a failure at any
// step, a full disk included, leaves the target as it was.

#include "../JpegWriter.h"

#include "../AtomicFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace vv {

namespace {

// The public jpeglib struct comes first, so the pointer jpeglib keeps in c->err can be cast back
// to this whole struct in jumpOnError.
struct WriterErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Takes the place of jpeglib's error exit: it formats the message into err.message, then jumps
// back to the setjmp in compress, which then returns false.
[[noreturn]] void jumpOnError(j_common_ptr c)
{
    auto* m = reinterpret_cast<WriterErrorManager*>(c->err);
    c->err->format_message(c, m->message);
    std::longjmp(m->jump, 1);
}

// Takes the place of jpeglib's message output, so warnings print nothing.
void printNothing(j_common_ptr) {}

// jpeglib's output goes to the file in blocks; a block the file refuses ends the compression
// (the file keeps the reason).
struct FileDestination {
    static constexpr size_t kBlock = 64 * 1024;

    jpeg_destination_mgr pub{};
    AtomicFile* file = nullptr;
    JOCTET* buffer = nullptr;

    static void start(j_compress_ptr c)
    {
        auto* d = reinterpret_cast<FileDestination*>(c->dest);
        d->pub.next_output_byte = d->buffer;
        d->pub.free_in_buffer = kBlock;
    }
    // Called by jpeglib when all kBlock bytes are used: it writes the whole block, points jpeglib
    // back at the start of the buffer, and returns TRUE to mean the buffer is free again; a
    // refused write goes through ERREXIT to jumpOnError.
    static boolean blockFull(j_compress_ptr c)
    {
        auto* d = reinterpret_cast<FileDestination*>(c->dest);
        if (!d->file->write(QByteArrayView(reinterpret_cast<const char*>(d->buffer), qsizetype(kBlock))))
            ERREXIT(c, JERR_FILE_WRITE);
        start(c);
        return TRUE;
    }
    static void end(j_compress_ptr c)
    {
        auto* d = reinterpret_cast<FileDestination*>(c->dest);
        // Writes only the filled part of the last block: with 1000 bytes still free, 65536 - 1000
        // = 64536 bytes go out, and an empty block writes nothing.
        const size_t used = kBlock - d->pub.free_in_buffer;
        if (used > 0 && !d->file->write(QByteArrayView(reinterpret_cast<const char*>(d->buffer), qsizetype(used))))
            ERREXIT(c, JERR_FILE_WRITE);
    }
};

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
        // An empty colour table counts as colour, so it takes the four-channel path.
        return !table.isEmpty() && std::all_of(table.begin(), table.end(), [](QRgb c) {
            return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
        });
    }
    default:
        return false;
    }
}

// The jpeglib part. Only trivially destructible locals: a longjmp lands in this frame.
bool compress(jpeg_compress_struct& c, WriterErrorManager& err, const QImage& src, bool grey,
              const JpegSaveOptions& options, FileDestination& destination)
{
    // Returns nonzero when jumpOnError jumps back here, so compress returns false.
    if (setjmp(err.jump))
        return false;
    jpeg_create_compress(&c);
    destination.pub.init_destination = &FileDestination::start;
    destination.pub.empty_output_buffer = &FileDestination::blockFull;
    destination.pub.term_destination = &FileDestination::end;
    c.dest = &destination.pub;
    c.image_width = JDIMENSION(src.width());
    c.image_height = JDIMENSION(src.height());
    if (grey) {
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
    } else {
        c.input_components = 4;
        // An RGB32 pixel is the word 0xffRRGGBB, so its bytes in memory are B, G, R, X on
        // little-endian machines and X, R, G, B otherwise; jpeglib ignores the X byte.
        c.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    }
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, std::clamp(options.quality, 1, 100), TRUE);
    // Smoothing runs the other way round: an option of 100 gives factor 0, and an option of 1
    // gives 99.
    c.smoothing_factor = 100 - std::clamp(options.smoothing, 1, 100);
    c.optimize_coding = options.optimize ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    const uchar* bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    // Rows go to jpeglib in bands of up to 16, so a height of 40 is sent as 16, 16 and 8.
    constexpr int kBand = 16;
    JSAMPROW rows[kBand];
    while (c.next_scanline < c.image_height) {
        const int y0 = int(c.next_scanline);
        const int n = std::min(kBand, src.height() - y0);
        for (int i = 0; i < n; ++i)
            rows[i] = const_cast<JSAMPROW>(bits + (y0 + i) * stride); // jpeglib only reads them
        // A call that takes no rows ends the compression with failure rather than looping forever.
        if (jpeg_write_scanlines(&c, rows, JDIMENSION(n)) == 0)
            return false;
    }
    jpeg_finish_compress(&c);
    return true;
}

} // namespace

bool writeJpeg(AtomicFile& file, const QImage& image, const JpegSaveOptions& options)
{
    if (image.isNull()) {
        file.cancel(QStringLiteral("there is no picture to save"));
        return false;
    }
    const bool grey = isGrey(image);
    // Only two layouts reach compress: one byte per pixel for grey, and four bytes per pixel for
    // colour.
    const QImage src = image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (src.isNull()) {
        file.cancel(QStringLiteral("not enough memory"));
        return false;
    }

    // These live outside compress, so they outlast the longjmp, and jpeg_destroy_compress runs on
    // every path.
    jpeg_compress_struct c{};
    WriterErrorManager err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.output_message = printNothing;
    // The block buffer belongs to this frame and outlives the compression object that writes
    // through it.
    std::vector<JOCTET> buffer(FileDestination::kBlock);
    FileDestination destination;
    destination.file = &file;
    destination.buffer = buffer.data();
    const bool ok = compress(c, err, src, grey, options, destination);
    jpeg_destroy_compress(&c);
    // Success needs both a finished compression and a file that refused no write.
    if (ok && !file.failed())
        return true;
    // A block the file refused has its reason there already (the system's, not jpeglib's guess).
    if (!file.failed())
        file.cancel(err.message[0] ? QString::fromLocal8Bit(err.message) : QStringLiteral("cannot compress the picture"));
    return false;
}

bool saveJpeg(const QImage& image, const QString& path, const JpegSaveOptions& options, QString* error)
{
    // A null picture is reported at once, without opening an AtomicFile for the path.
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("there is no picture to save");
        return false;
    }
    AtomicFile file(path);
    // Short-circuit order: a failed open skips writing, and a failed write skips the commit; every
    // failure leaves its reason in the file.
    if (file.open() && writeJpeg(file, image, options) && file.commit())
        return true;
    if (error)
        *error = file.reason();
    return false;
}

} // namespace vv
