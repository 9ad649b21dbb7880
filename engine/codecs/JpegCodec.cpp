// JPEG through jpeglib. Measuring walks the markers only; decoding picks the smallest DCT scale
// that still covers the requested size and writes straight into the QImage's rows; the EXIF
// orientation is applied afterwards, so every size we report is that of the oriented picture.

#include "CodecList.h"

#include "../measure/JpegHeader.h"
#include "../DecodeBudget.h"
#include "../PixelOps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <cstdio> // jpeglib.h needs FILE
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace vv {

namespace {

constexpr int kMaxScans = 500; // a hostile progressive file can repeat scans without end

// jpeglib's default error handler ends the process; ours jumps back into runDecode, and
// warnings (corrupt or missing data) are not printed: the picture decodes as far as it goes.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(c->err)->jump, 1);
}

void countWarning(j_common_ptr c, int level)
{
    if (level < 0)
        ++c->err->num_warnings;
}

void printNothing(j_common_ptr) {}

jpeg_error_mgr* jpegErrorManager(JpegErrorManager& m)
{
    jpeg_std_error(&m.pub);
    m.pub.error_exit = jumpOnError;
    m.pub.emit_message = countWarning;
    m.pub.output_message = printNothing;
    return &m.pub;
}

using jpeg::JpegHeader;
using jpeg::swapsSides;

bool readHeader(const FileBytes& f, JpegHeader& h)
{
    return jpeg::readJpegHeader(f, h);
}

// What the decoder reports: the oriented picture's size and the stored depth.
ImageInfo infoOf(const JpegHeader& h)
{
    ImageInfo info;
    info.width = swapsSides(h.orientation) ? h.height : h.width;
    info.height = swapsSides(h.orientation) ? h.width : h.height;
    info.bitsPerPixel = h.components * h.precision;
    info.format = "JPG";
    return info;
}

// How much of the file to give jpeglib. A file cut inside a marker segment (typically a Huffman
// table between the scans of a progressive file) would have jpeglib read its inserted end marker
// as table bytes and give up; ending the data before that segment keeps the scans already there.
// Only the last real marker matters, so this looks backwards from the end: in a whole file that
// is the EOI, found at once.
std::size_t usableLength(const FileBytes& f)
{
    if (f.size < 4)
        return f.size;
    std::size_t n = f.size - 1; // a marker at i needs its code byte at i + 1
    while (n > 0) {
        const auto* hit = static_cast<const uint8_t*>(memrchr(f.data, 0xFF, n));
        if (!hit)
            break;
        const std::size_t i = std::size_t(hit - f.data);
        const uint8_t code = f.data[i + 1];
        n = i;
        if (code == 0x00 || code == 0xFF || code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue; // stuffed byte, fill byte, TEM, RSTn: inside or between scans
        if (code == 0xD8 || code == 0xD9)
            return f.size;
        if (!f.has(i + 2, 2) || !f.has(i + 2, f.be16(i + 2)))
            return i;
        return f.size;
    }
    return f.size;
}

} // namespace

namespace {

void unmapPicture(void* info)
{
    auto* block = static_cast<std::size_t*>(info);
    munmap(block, block[0]);
}

// Faults a new picture's memory in on another core while the decoder fills it. The first touch
// of fresh memory costs a zeroed page each (on a virtual machine, as much again for the host),
// which for a large picture comes near the cost of the decoding itself; done here, ahead of
// the rows being written, it is off the decoder's path. MADV_POPULATE_WRITE never changes
// what a page holds, so racing the decoder is harmless; a kernel without it (before 5.14)
// refuses it and the decoder faults the pages in itself, as it would anyway.
class Prefault {
public:
    Prefault() = default;
    Prefault(const Prefault&) = delete;
    Prefault& operator=(const Prefault&) = delete;
    ~Prefault() { finish(); }

    void start(uchar* begin, std::size_t bytes)
    {
#ifdef MADV_POPULATE_WRITE
        finish();
        stop_.store(false);
        try {
            thread_ = std::thread([this, begin, bytes] {
                constexpr std::size_t kStep = std::size_t(2) << 20;
                for (std::size_t done = 0; done < bytes && !stop_.load(std::memory_order_relaxed); done += kStep) {
                    if (madvise(begin + done, std::min(kStep, bytes - done), MADV_POPULATE_WRITE) != 0)
                        break;
                }
            });
        } catch (const std::system_error&) {
            // No thread to spare: the decoder faults the pages in itself.
        }
#else
        (void) begin;
        (void) bytes;
#endif
    }

    // Stops early (a failed decode) and waits for the thread.
    void finish()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A new picture. A large one gets memory of its own: page-aligned (so the library's vector code
// may use streaming stores into it), hinted for huge pages, and faulted in ahead of the writer
// when a Prefault is given.
QImage newPicture(int w, int h, QImage::Format format, Prefault* prefault = nullptr)
{
    constexpr qsizetype kLarge = 4 * 1024 * 1024;
    const qsizetype depth = format == QImage::Format_RGB32 ? 4 : 1;
    const qsizetype stride = (qsizetype(w) * depth + 63) & ~qsizetype(63);
    const qsizetype bytes = stride * h;
    if (bytes < kLarge)
        return QImage(w, h, format);
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t total = std::size_t(bytes + page); // one page in front holds the length
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return {};
#ifdef MADV_HUGEPAGE
    madvise(p, total, MADV_HUGEPAGE); // a hint: failure is harmless
#endif
    static_cast<std::size_t*>(p)[0] = total;
    QImage image(static_cast<uchar*>(p) + page, w, h, stride, format, unmapPicture, p);
    if (image.isNull()) {
        munmap(p, total);
        return image;
    }
    if (prefault)
        prefault->start(static_cast<uchar*>(p) + page, std::size_t(bytes));
    return image;
}

// The progress hook: ends a decode that runs too many scans, or whose picture is no longer
// wanted (another band of it failed).
struct Progress {
    jpeg_progress_mgr pub{};
    const std::atomic<bool>* cancel = nullptr;
};

void limitScans(j_common_ptr c)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    const auto* progress = reinterpret_cast<const Progress*>(d->progress);
    if (d->input_scan_number > kMaxScans || (progress->cancel && progress->cancel->load(std::memory_order_relaxed))) {
        c->err->msg_code = JERR_NOT_COMPILED; // any code will do: the message is never shown
        c->err->error_exit(c);
    }
}

// ---- bands: a large picture decoded by several threads --------------------------------------
//
// A sequential JPEG's entropy-coded data can only be read from its start, but the rest of the
// work (inverse DCT, upsampling, colour conversion, and the first touch of the picture's fresh
// memory) can be shared out. Each band has a decoder of its own that skips to the band's first
// row (reading the data before it, but doing no more with it) and decodes the band into the
// picture's own rows. Skipping keeps the upsampler's context rows, so every row comes out as a
// single decoder would write it. Later bands skip further, so they are made smaller.

constexpr int kMaxBands = 4;
constexpr qint64 kPixelsPerBand = 2'000'000;

// What every band's decoder is set to, copied from the first one.
struct BandSetup {
    const uint8_t* data = nullptr;
    unsigned long size = 0;
    JDIMENSION imageWidth = 0, imageHeight = 0;
    boolean fancyUpsampling = TRUE;
    J_DCT_METHOD dctMethod = JDCT_ISLOW;
    J_COLOR_SPACE outColorSpace = JCS_UNKNOWN;
    JDIMENSION outWidth = 0, outHeight = 0;
    int outComponents = 0;
    JSAMPROW* rows = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

struct BandJob {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    Progress progress;
};

// Only trivially destructible locals: a longjmp from the error manager lands in this frame.
bool runBand(BandJob& b, const BandSetup& s, JDIMENSION first, JDIMENSION end)
{
    jpeg_decompress_struct& ci = b.cinfo;
    if (setjmp(b.err.jump))
        return false;
    jpeg_create_decompress(&ci);
    b.progress.pub.progress_monitor = limitScans;
    b.progress.cancel = s.cancel;
    ci.progress = &b.progress.pub;
    jpeg_mem_src(&ci, s.data, s.size);
    if (jpeg_read_header(&ci, TRUE) != JPEG_HEADER_OK || ci.image_width != s.imageWidth
        || ci.image_height != s.imageHeight || jpeg_has_multiple_scans(&ci))
        return false;
    ci.do_fancy_upsampling = s.fancyUpsampling;
    ci.dct_method = s.dctMethod;
    ci.out_color_space = s.outColorSpace;
    jpeg_start_decompress(&ci);
    if (ci.output_width != s.outWidth || ci.output_height != s.outHeight || ci.output_components != s.outComponents)
        return false;
    if (first > 0 && jpeg_skip_scanlines(&ci, first) != first)
        return false;
    while (ci.output_scanline < end) {
        const JDIMENSION done = ci.output_scanline;
        if (jpeg_read_scanlines(&ci, s.rows + done, end - done) == 0)
            return false;
    }
    return true;
}

bool decodeBand(const BandSetup& s, JDIMENSION first, JDIMENSION end)
{
    BandJob b;
    b.cinfo.err = jpegErrorManager(b.err);
    bool ok = false;
    try {
        ok = runBand(b, s, first, end);
    } catch (...) {
        ok = false;
    }
    jpeg_destroy_decompress(&b.cinfo);
    return ok;
}

// The bands after the first, each on a thread of its own; the first is the caller's.
class Bands {
public:
    Bands() = default;
    Bands(const Bands&) = delete;
    Bands& operator=(const Bands&) = delete;
    ~Bands()
    {
        cancel();
        join();
    }

    // Where the first band ends (the caller decodes that one itself).
    JDIMENSION firstEnd() const { return ends_[0]; }

    // Splits `rows` rows (cut at multiples of `unit`) into `count` bands, each half the one
    // before: a band that skips further has less time left for its own rows.
    void plan(JDIMENSION rows, JDIMENSION unit, int count)
    {
        count_ = std::clamp(count, 1, kMaxBands);
        double share = 0.5 / (1.0 - std::ldexp(1.0, -count_)); // the first band's share
        double reached = 0;
        for (int k = 0; k < count_; ++k, share /= 2) {
            reached += share;
            JDIMENSION end = k + 1 == count_ ? rows : JDIMENSION(reached * rows) / unit * unit;
            ends_[k] = std::clamp(end, k > 0 ? ends_[k - 1] : JDIMENSION(0), rows);
        }
    }

    // Starts the bands after the first. A band that gets no thread runs in join().
    void start(const BandSetup& setup)
    {
        setup_ = setup;
        setup_.cancel = &cancel_;
        for (int k = 1; k < count_; ++k) {
            ok_[k] = false;
            try {
                threads_[k] = std::thread([this, k] { ok_[k] = decodeBand(setup_, ends_[k - 1], ends_[k]); });
            } catch (const std::system_error&) {
                // No thread to spare: the band runs in join().
            }
        }
        started_ = true;
    }

    // Stops the other bands early: the first one failed.
    void cancel() { cancel_.store(true); }

    // Waits for every band; true when all of them decoded.
    bool join()
    {
        if (!started_)
            return true;
        started_ = false;
        bool all = true;
        for (int k = 1; k < count_; ++k) {
            if (threads_[k].joinable())
                threads_[k].join();
            else if (!cancel_.load())
                ok_[k] = decodeBand(setup_, ends_[k - 1], ends_[k]);
            all = all && ok_[k];
        }
        return all;
    }

private:
    int count_ = 1;
    JDIMENSION ends_[kMaxBands] = {};
    bool ok_[kMaxBands] = {};
    std::thread threads_[kMaxBands];
    BandSetup setup_;
    std::atomic<bool> cancel_{false};
    bool started_ = false;
};

// How many bands a decode gets: one per couple of megapixels, as many as the cores allow, and
// only for a full-size decode (a reduced one is mostly entropy decoding, which no band can
// share) of a sequential, Huffman-coded file (a progressive one is read whole before its first
// row) into full colour or grey (dithering carries its errors from row to row). A decode within
// a budget takes threads for its further bands only as the budget has spare ones, held in `spare`.
int bandCount(j_decompress_ptr ci, bool quantize, DecodeBudget* budget, DecodeBudget::Share& spare)
{
    if (quantize || ci->scale_num != ci->scale_denom || ci->arith_code || jpeg_has_multiple_scans(ci))
        return 1;
    const qint64 pixels = qint64(ci->output_width) * ci->output_height;
    const int cores = int(std::thread::hardware_concurrency());
    const int wanted = int(std::clamp<qint64>(pixels / kPixelsPerBand, 1, std::min(kMaxBands, std::max(cores, 1))));
    if (!budget || wanted == 1)
        return wanted;
    // A band without a thread would run after the first, skipping its rows again: fewer bands.
    spare = budget->tryThreads(wanted - 1);
    return 1 + spare.threads();
}

// Everything with a destructor lives here, outside the function that calls setjmp.
struct DecodeJob {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    Progress progress;
    QImage image;
    Prefault prefault; // after the picture: joined before the picture's memory is released
    DecodeBudget::Share bandThreads; // the budget's threads the bands run on, given back after them
    Bands bands;       // joined before the picture's memory and the threads are given back
    std::vector<JSAMPROW> rows;
    std::vector<JSAMPLE> cmyk;
    bool cmykToIndexed = false;
};

J_DCT_METHOD dctMethod(int v)
{
    switch (v) {
    case 1: return JDCT_IFAST;
    case 2: return JDCT_FLOAT;
    default: return JDCT_ISLOW;
    }
}

J_DITHER_MODE ditherMethod(int v)
{
    switch (v) {
    case 0: return JDITHER_NONE;
    case 1: return JDITHER_ORDERED;
    default: return JDITHER_FS;
    }
}

// Adobe's CMYK JPEGs store inverted values (255 = no ink); others store plain ink amounts.
void cmykToRgb32(const JSAMPLE* in, QRgb* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// The jpeglib part of a decode. Only trivially destructible locals here: a longjmp from the
// error manager lands in this frame.
bool runDecode(DecodeJob& j, const FileBytes& f, const DecodeRequest& req, const JpegHeader& h)
{
    jpeg_decompress_struct& ci = j.cinfo;
    if (setjmp(j.err.jump))
        return false;
    jpeg_create_decompress(&ci);
    j.progress.pub.progress_monitor = limitScans;
    ci.progress = &j.progress.pub;
    const unsigned long usable = static_cast<unsigned long>(usableLength(f));
    jpeg_mem_src(&ci, f.data, usable);
    if (jpeg_read_header(&ci, TRUE) != JPEG_HEADER_OK)
        return false;
    if (int(ci.image_width) != h.width || int(ci.image_height) != h.height)
        return false;

    const bool grey = ci.jpeg_color_space == JCS_GRAYSCALE && ci.num_components == 1;
    const bool cmyk = (ci.jpeg_color_space == JCS_CMYK || ci.jpeg_color_space == JCS_YCCK) && ci.num_components == 4;
    const bool colour = (ci.jpeg_color_space == JCS_YCbCr || ci.jpeg_color_space == JCS_RGB) && ci.num_components == 3;
    if (!grey && !cmyk && !colour)
        return false;
    // "More than 256 colours" is every colour JPEG: a grey one has 256 at most.
    const bool quantize = req.jpeg.ditherMode == 1 || (req.jpeg.ditherMode == 2 && !grey);

    ci.do_fancy_upsampling = req.jpeg.fancyUpsampling ? TRUE : FALSE;
    ci.dct_method = dctMethod(req.jpeg.dctMethod);
    if (grey)
        ci.out_color_space = JCS_GRAYSCALE;
    else if (cmyk)
        ci.out_color_space = JCS_CMYK; // jpeglib converts YCCK to CMYK; RGB is ours to do
    else if (quantize)
        ci.out_color_space = JCS_RGB;
    else
        ci.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    if (quantize && !cmyk) {
        ci.quantize_colors = TRUE;
        ci.desired_number_of_colors = 256;
        ci.two_pass_quantize = req.jpeg.twoPassQuantize ? TRUE : FALSE;
        ci.dither_mode = ditherMethod(req.jpeg.ditherMethod);
    }
    j.cmykToIndexed = quantize && cmyk; // jpeglib quantises three channels only

    if (req.cover.isValid()) {
        // The smallest M/8 whose output is at least the fitted size both ways.
        const bool swap = swapsSides(h.orientation);
        const QSize fit = fitSize(swap ? h.height : h.width, swap ? h.width : h.height, req.cover.width(), req.cover.height());
        const JDIMENSION needW = JDIMENSION(swap ? fit.height() : fit.width());
        const JDIMENSION needH = JDIMENSION(swap ? fit.width() : fit.height());
        for (unsigned m = 1; m <= 8; ++m) {
            ci.scale_num = m;
            ci.scale_denom = 8;
            jpeg_calc_output_dimensions(&ci);
            if (ci.output_width >= needW && ci.output_height >= needH)
                break;
        }
    }
    jpeg_calc_output_dimensions(&ci);
    const int outW = int(ci.output_width);
    const int outH = int(ci.output_height);
    if (!sizeAllowed(outW, outH))
        return false;

    QImage::Format format = QImage::Format_RGB32;
    if (ci.quantize_colors)
        format = QImage::Format_Indexed8;
    else if (grey)
        format = QImage::Format_Grayscale8;
    const int bands = cmyk ? 1 : bandCount(&ci, quantize, req.threadBudget, j.bandThreads);
    // Bands fault their own parts of the picture in; a single decoder gets help with that.
    j.image = newPicture(outW, outH, format, bands > 1 ? nullptr : &j.prefault);
    if (j.image.isNull())
        return false;

    jpeg_start_decompress(&ci);
    if (int(ci.output_width) != outW || int(ci.output_height) != outH)
        return false;

    if (ci.quantize_colors) {
        const int n = ci.actual_number_of_colors;
        if (n < 1 || n > 256 || (ci.out_color_components != 1 && ci.out_color_components != 3))
            return false;
        QList<QRgb> table(n);
        for (int i = 0; i < n; ++i) {
            if (ci.out_color_components == 1) {
                const int v = ci.colormap[0][i];
                table[i] = qRgb(v, v, v);
            } else {
                table[i] = qRgb(ci.colormap[0][i], ci.colormap[1][i], ci.colormap[2][i]);
            }
        }
        j.image.setColorTable(table);
    }

    uchar* const bits = j.image.bits();
    const qsizetype stride = j.image.bytesPerLine();
    if (!cmyk) {
        const int expected = ci.quantize_colors || grey ? 1 : 4;
        if (ci.output_components != expected)
            return false;
        // All row pointers at once: jpeglib then writes whole iMCU rows without a bounce buffer.
        j.rows.resize(std::size_t(outH));
        for (int y = 0; y < outH; ++y)
            j.rows[std::size_t(y)] = bits + y * stride;
        JDIMENSION end = ci.output_height;
        if (bands > 1) {
            j.bands.plan(ci.output_height, JDIMENSION(ci.max_v_samp_factor * ci.min_DCT_scaled_size), bands);
            BandSetup setup;
            setup.data = f.data;
            setup.size = usable;
            setup.imageWidth = ci.image_width;
            setup.imageHeight = ci.image_height;
            setup.fancyUpsampling = ci.do_fancy_upsampling;
            setup.dctMethod = ci.dct_method;
            setup.outColorSpace = ci.out_color_space;
            setup.outWidth = ci.output_width;
            setup.outHeight = ci.output_height;
            setup.outComponents = ci.output_components;
            setup.rows = j.rows.data();
            j.bands.start(setup);
            end = j.bands.firstEnd();
        }
        while (ci.output_scanline < end) {
            const JDIMENSION done = ci.output_scanline;
            if (jpeg_read_scanlines(&ci, j.rows.data() + done, end - done) == 0)
                return false;
        }
    } else {
        if (ci.output_components != 4)
            return false;
        constexpr int kBand = 16;
        j.cmyk.resize(std::size_t(outW) * 4 * kBand);
        JSAMPROW band[kBand];
        for (int i = 0; i < kBand; ++i)
            band[i] = j.cmyk.data() + std::size_t(i) * outW * 4;
        const bool inverted = ci.saw_Adobe_marker;
        while (ci.output_scanline < ci.output_height) {
            const int y0 = int(ci.output_scanline);
            const int n = int(jpeg_read_scanlines(&ci, band, kBand));
            if (n == 0)
                return false;
            for (int i = 0; i < n; ++i)
                cmykToRgb32(band[i], reinterpret_cast<QRgb*>(bits + (y0 + i) * stride), outW, inverted);
        }
    }
    // No jpeg_finish_decompress: every row is in, and what follows the last scan (trailing
    // junk, a second image) is none of our business.
    return true;
}

// dst(x, y) = src(sx, sy) with sx = y or W-1-y, sy = x or H-1-x: the four orientations that
// swap the sides. Done in tiles so that both pictures are walked in cache-sized pieces.
template <typename Pixel>
void turnInto(const QImage& src, QImage& dst, bool flipX, bool flipY)
{
    constexpr int kTile = 64;
    const int w = src.width(), h = src.height();
    const uchar* from = src.constBits();
    const qsizetype fromStride = src.bytesPerLine();
    uchar* to = dst.bits();
    const qsizetype toStride = dst.bytesPerLine();
    for (int ty = 0; ty < w; ty += kTile) {
        const int yEnd = std::min(ty + kTile, w);
        for (int tx = 0; tx < h; tx += kTile) {
            const int xEnd = std::min(tx + kTile, h);
            for (int y = ty; y < yEnd; ++y) {
                auto* d = reinterpret_cast<Pixel*>(to + y * toStride);
                const int sx = flipX ? w - 1 - y : y;
                for (int x = tx; x < xEnd; ++x) {
                    const int sy = flipY ? h - 1 - x : x;
                    d[x] = reinterpret_cast<const Pixel*>(from + sy * fromStride)[sx];
                }
            }
        }
    }
}

// EXIF orientation n: how the stored picture must be turned to stand upright. Mirrors work in
// place (the caller hands the only reference over); quarter turns write into a new picture (allocated as the decode target is).
QImage oriented(QImage image, int orientation)
{
    switch (orientation) {
    case 2: image.mirror(true, false); return image;
    case 3: image.mirror(true, true); return image;
    case 4: image.mirror(false, true); return image;
    case 5: case 6: case 7: case 8: break;
    default: return image;
    }
    Prefault prefault;
    QImage turned = newPicture(image.height(), image.width(), image.format(), &prefault);
    if (turned.isNull())
        return {};
    if (image.format() == QImage::Format_Indexed8)
        turned.setColorTable(image.colorTable());
    const bool flipX = orientation == 7 || orientation == 8; // 5 transpose, 6 clockwise,
    const bool flipY = orientation == 6 || orientation == 7; // 7 transverse, 8 anticlockwise
    if (image.depth() == 32)
        turnInto<quint32>(image, turned, flipX, flipY);
    else
        turnInto<quint8>(image, turned, flipX, flipY);
    return turned;
}

Qt::ImageConversionFlags qtDither(int method)
{
    switch (method) {
    case 0: return Qt::ThresholdDither;
    case 1: return Qt::OrderedDither;
    default: return Qt::DiffuseDither;
    }
}

bool decodeJpeg(const FileBytes& f, const DecodeRequest& req, Decoded& out)
{
    JpegHeader h;
    if (!readHeader(f, h) || !sizeAllowed(h.width, h.height))
        return false;
    DecodeJob job;
    job.cinfo.err = jpegErrorManager(job.err);
    bool ok = false;
    try {
        ok = runDecode(job, f, req, h);
    } catch (...) {
        ok = false; // a failed allocation of ours: jpeglib's memory is still released below
    }
    if (!ok)
        job.bands.cancel();
    ok = job.bands.join() && ok;
    job.bandThreads.release();
    job.prefault.finish();
    jpeg_destroy_decompress(&job.cinfo);
    if (!ok)
        return false;
    QImage image = std::move(job.image);
    if (job.cmykToIndexed)
        image = image.convertToFormat(QImage::Format_Indexed8, Qt::ColorOnly | qtDither(req.jpeg.ditherMethod));
    image = oriented(std::move(image), h.orientation); // moved: the mirrors then need no copy
    if (image.isNull())
        return false;
    out.image = std::move(image);
    out.info = infoOf(h);
    return true;
}

// The stored picture's pixel that the oriented picture shows at (x, y): oriented() read
// backwards. w and h are the stored sides.
QPoint storedPoint(int x, int y, int w, int h, int orientation)
{
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

// Where the stored pixel (x, y) of a part of w x h lands in that part turned upright: oriented()
// read forwards, on the part alone.
inline void uprightPlace(int orientation, int x, int y, int w, int h, int& ox, int& oy)
{
    switch (orientation) {
    case 2: ox = w - 1 - x; oy = y; break;
    case 3: ox = w - 1 - x; oy = h - 1 - y; break;
    case 4: ox = x; oy = h - 1 - y; break;
    case 5: ox = y; oy = x; break;
    case 6: ox = h - 1 - y; oy = x; break;
    case 7: ox = h - 1 - y; oy = w - 1 - x; break;
    case 8: ox = y; oy = w - 1 - x; break;
    default: ox = x; oy = y; break;
    }
}

// Puts row y of a stored part (its w pixels at `src`) where it lands in the upright part, whose
// rows start at `bits`, `stride` bytes apart.
template <typename Pixel>
void placeRow(uchar* bits, qsizetype stride, const uchar* src, int y, int w, int h, int orientation)
{
    const auto* from = reinterpret_cast<const Pixel*>(src);
    if (orientation <= 4) {
        int ox = 0, oy = 0;
        uprightPlace(orientation, 0, y, w, h, ox, oy);
        auto* to = reinterpret_cast<Pixel*>(bits + oy * stride);
        if (orientation == 1 || orientation == 4)
            std::memcpy(to, from, std::size_t(w) * sizeof(Pixel));
        else
            std::reverse_copy(from, from + w, to);
        return;
    }
    // A turned part: the row becomes a column.
    for (int x = 0; x < w; ++x) {
        int ox = 0, oy = 0;
        uprightPlace(orientation, x, y, w, h, ox, oy);
        reinterpret_cast<Pixel*>(bits + oy * stride)[ox] = from[x];
    }
}

// What every band of a part is decoded with.
struct RegionSetup {
    const FileBytes* file = nullptr;
    const DecodeRequest* request = nullptr;
    const JpegHeader* header = nullptr;
    QRect stored;                       // the part in the stored picture
    bool grey = false;                  // the upright part is Grayscale8, else RGB32
    uchar* bits = nullptr;              // its pixels (taken once: the bands share the picture)
    qsizetype stride = 0;
    const std::atomic<bool>* cancel = nullptr;
};

struct RegionJob {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager err{};
    Progress progress;
};

// A band of rows read at once, kept by each thread for its next part: fresh memory costs a
// page fault a page, and on a virtual machine more than the rows' decoding.
thread_local std::vector<JSAMPLE> t_regionBand;

// Decodes the stored rows [first, end) of the part, each as wide as the crop that holds the
// wanted columns and one iMCU more on either side (a crop's own edges may be upsampled as
// picture edges, so they are left out), a band of rows at a time, and places the wanted
// columns in the upright part. False where a part cannot be decoded by itself as the whole
// would decode it: quantised, CMYK, progressive and arithmetic-coded files take the whole decode.
// Only trivially destructible locals: a longjmp from the error manager lands in this frame.
bool runRegion(RegionJob& j, const RegionSetup& s, int first, int end)
{
    jpeg_decompress_struct& ci = j.cinfo;
    const JpegHeader& h = *s.header;
    const QRect stored = s.stored;
    if (setjmp(j.err.jump))
        return false;
    jpeg_create_decompress(&ci);
    j.progress.pub.progress_monitor = limitScans;
    j.progress.cancel = s.cancel;
    ci.progress = &j.progress.pub;
    jpeg_mem_src(&ci, s.file->data, static_cast<unsigned long>(usableLength(*s.file)));
    if (jpeg_read_header(&ci, TRUE) != JPEG_HEADER_OK)
        return false;
    if (int(ci.image_width) != h.width || int(ci.image_height) != h.height)
        return false;
    const bool grey = ci.jpeg_color_space == JCS_GRAYSCALE && ci.num_components == 1;
    const bool colour = (ci.jpeg_color_space == JCS_YCbCr || ci.jpeg_color_space == JCS_RGB) && ci.num_components == 3;
    const JpegDecodeOptions& options = s.request->jpeg;
    const bool quantize = options.ditherMode == 1 || (options.ditherMode == 2 && !grey);
    if ((!grey && !colour) || quantize || ci.arith_code || jpeg_has_multiple_scans(&ci))
        return false;
    if (grey != s.grey)
        return false;
    ci.do_fancy_upsampling = options.fancyUpsampling ? TRUE : FALSE;
    ci.dct_method = dctMethod(options.dctMethod);
    ci.out_color_space = grey ? JCS_GRAYSCALE : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_start_decompress(&ci);
    const int depth = grey ? 1 : 4;
    if (int(ci.output_width) != h.width || int(ci.output_height) != h.height || ci.output_components != depth)
        return false;

    const int unit = ci.max_h_samp_factor * ci.min_DCT_scaled_size; // an iMCU's width
    const int from = std::max(0, stored.left() - unit);
    const int to = std::min(h.width, stored.left() + stored.width() + unit);
    JDIMENSION xoffset = JDIMENSION(from), width = JDIMENSION(to - from);
    if (width < ci.output_width)
        jpeg_crop_scanline(&ci, &xoffset, &width);
    if (int(xoffset) > stored.left() || int(xoffset + width) < stored.left() + stored.width())
        return false;
    const std::size_t left = std::size_t(stored.left() - int(xoffset)) * std::size_t(depth);

    // A whole iMCU row at a time at most; jpeglib hands out no more in one call.
    const int bandRows = ci.max_v_samp_factor * ci.min_DCT_scaled_size;
    const std::size_t rowBytes = std::size_t(ci.output_width) * std::size_t(depth);
    if (bandRows < 1 || bandRows > 32)
        return false;
    if (t_regionBand.size() < rowBytes * std::size_t(bandRows))
        t_regionBand.resize(rowBytes * std::size_t(bandRows));
    JSAMPROW band[32];
    for (int i = 0; i < bandRows; ++i)
        band[i] = t_regionBand.data() + std::size_t(i) * rowBytes;

    if (first > 0 && jpeg_skip_scanlines(&ci, JDIMENSION(first)) != JDIMENSION(first))
        return false;
    while (int(ci.output_scanline) < end) {
        const int y0 = int(ci.output_scanline);
        const int n = int(jpeg_read_scanlines(&ci, band, JDIMENSION(std::min(bandRows, end - y0))));
        if (n == 0)
            return false;
        for (int i = 0; i < n; ++i) {
            const uchar* row = band[i] + left;
            const int y = y0 - stored.top() + i;
            if (grey)
                placeRow<quint8>(s.bits, s.stride, row, y, stored.width(), stored.height(), h.orientation);
            else
                placeRow<quint32>(s.bits, s.stride, row, y, stored.width(), stored.height(), h.orientation);
        }
    }
    return true;
}

bool decodeRegionBand(const RegionSetup& s, int first, int end)
{
    RegionJob job;
    job.cinfo.err = jpegErrorManager(job.err);
    bool ok = false;
    try {
        ok = runRegion(job, s, first, end);
    } catch (...) {
        ok = false;
    }
    jpeg_destroy_decompress(&job.cinfo);
    return ok;
}

// A part's rows are shared out as a whole picture's are (Bands): every band reads the data
// of all the rows above it, so a part gains less, but its first view still comes sooner.
constexpr int kMaxRegionBands = 3;
constexpr qint64 kRegionPixelsPerBand = 600'000;

} // namespace

bool decodeJpegRegion(const FileBytes& f, QRect rect, const DecodeRequest& req, Decoded& out)
{
    JpegHeader h;
    if (!readHeader(f, h) || !sizeAllowed(h.width, h.height) || (h.components != 1 && h.components != 3))
        return false;
    const ImageInfo info = infoOf(h);
    rect &= QRect(0, 0, info.width, info.height);
    if (rect.isEmpty())
        return false;
    // The same part of the stored picture: the bounds of its corners taken back through the
    // orientation. (QRect::normalized() would cut a pixel off each side: it takes the corners as exclusive.)
    const QPoint a = storedPoint(rect.left(), rect.top(), h.width, h.height, h.orientation);
    const QPoint b = storedPoint(rect.right(), rect.bottom(), h.width, h.height, h.orientation);
    const QRect stored(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));

    const bool turned = h.orientation >= 5;
    Prefault prefault;
    QImage upright = newPicture(turned ? stored.height() : stored.width(), turned ? stored.width() : stored.height(),
                                h.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32, &prefault);
    if (upright.isNull())
        return false;
    std::atomic<bool> cancel{false};
    const RegionSetup setup{&f, &req, &h, stored, h.components == 1, upright.bits(), upright.bytesPerLine(), &cancel};

    // Bands after the first on threads of their own, as many as the budget (or the cores) spare;
    // cut at whole iMCU rows (16 covers every sampling), each half the one before.
    DecodeBudget::Share spare;
    int bands = int(std::clamp<qint64>(qint64(stored.width()) * stored.height() / kRegionPixelsPerBand, 1, kMaxRegionBands));
    if (bands > 1 && req.threadBudget) {
        spare = req.threadBudget->tryThreads(bands - 1);
        bands = 1 + spare.threads();
    } else if (bands > 1) {
        bands = std::min<int>(bands, std::max(1u, std::thread::hardware_concurrency()));
    }
    int ends[kMaxRegionBands] = {};
    {
        double share = 0.5 / (1.0 - std::ldexp(1.0, -bands)), reached = 0;
        const int top = stored.top(), rows = stored.height();
        for (int k = 0; k < bands; ++k, share /= 2) {
            reached += share;
            const int end = k + 1 == bands ? top + rows : (top + int(reached * rows)) / 16 * 16;
            ends[k] = std::clamp(end, k > 0 ? ends[k - 1] : top, top + rows);
        }
    }
    bool ok[kMaxRegionBands] = {};
    std::thread threads[kMaxRegionBands];
    for (int k = 1; k < bands; ++k) {
        try {
            threads[k] = std::thread([&, k] { ok[k] = decodeRegionBand(setup, ends[k - 1], ends[k]); });
        } catch (const std::system_error&) {
            // No thread to spare: the band runs after the first.
        }
    }
    ok[0] = decodeRegionBand(setup, stored.top(), ends[0]);
    if (!ok[0])
        cancel.store(true);
    bool all = ok[0];
    for (int k = 1; k < bands; ++k) {
        if (threads[k].joinable())
            threads[k].join();
        else if (all)
            ok[k] = decodeRegionBand(setup, ends[k - 1], ends[k]);
        all = all && ok[k];
    }
    prefault.finish();
    if (!all || upright.size() != rect.size())
        return false;
    out.image = std::move(upright);
    out.info = info;
    return true;
}

const Codec kJpgCodec = {"JPG", sniffBy<kJpgReader>, measureBy<kJpgReader>, decodeJpeg};

} // namespace vv
