#include "PngReduced.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

namespace vv {

namespace {

struct Source {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

void readBytes(png_structp png, png_bytep out, std::size_t n)
{
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (n > s->size - s->pos)
        png_error(png, "the data ends early");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

[[noreturn]] void jumpOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The area average of the source pixels over the reduced picture: source column x and row y
// fall in reduced column x * W' / W and row y * H' / H, so every source pixel counts once, in
// one reduced pixel. With transparency, colours are weighed by their alpha (as a premultiplied
// average would), so transparent pixels lend no colour to their neighbours.
class Averager {
public:
    Averager(int width, int height, QSize to, bool alpha)
        : height_(height)
        , to_(to)
        , alpha_(alpha)
        , columnOf_(std::size_t(width))
        , columnCount_(std::size_t(to.width()))
        , sums_(std::size_t(to.width()) * 4)
        , image_(to, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)
    {
        for (int x = 0; x < width; ++x) {
            const int c = int(qint64(x) * to.width() / width);
            columnOf_[std::size_t(x)] = c;
            ++columnCount_[std::size_t(c)];
        }
    }

    bool valid() const { return !image_.isNull(); }

    // Source rows in order, as B, G, R, A bytes.
    void addRow(const uint8_t* p)
    {
        const int outRow = int(qint64(y_) * to_.height() / height_);
        if (outRow != row_) {
            flush();
            row_ = outRow;
        }
        const std::size_t width = columnOf_.size();
        uint64_t* sums = sums_.data();
        if (alpha_) {
            for (std::size_t x = 0; x < width; ++x, p += 4) {
                uint64_t* s = sums + 4 * std::size_t(columnOf_[x]);
                const uint32_t a = p[3];
                s[0] += p[0] * a;
                s[1] += p[1] * a;
                s[2] += p[2] * a;
                s[3] += a;
            }
        } else {
            for (std::size_t x = 0; x < width; ++x, p += 4) {
                uint64_t* s = sums + 4 * std::size_t(columnOf_[x]);
                s[0] += p[0];
                s[1] += p[1];
                s[2] += p[2];
            }
        }
        ++rowsInSums_;
        ++y_;
    }

    QImage finish()
    {
        flush();
        return image_;
    }

private:
    void flush()
    {
        if (rowsInSums_ == 0 || row_ < 0 || row_ >= to_.height())
            return;
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row_));
        for (int c = 0; c < to_.width(); ++c) {
            uint64_t* s = sums_.data() + 4 * std::size_t(c);
            const uint64_t n = uint64_t(columnCount_[std::size_t(c)]) * uint64_t(rowsInSums_);
            if (alpha_) {
                const uint64_t a = s[3];
                line[c] = a == 0 ? 0
                                 : qRgba(int((s[2] + a / 2) / a), int((s[1] + a / 2) / a), int((s[0] + a / 2) / a),
                                         int((a + n / 2) / n));
            } else {
                line[c] = qRgb(int((s[2] + n / 2) / n), int((s[1] + n / 2) / n), int((s[0] + n / 2) / n));
            }
            s[0] = s[1] = s[2] = s[3] = 0;
        }
        rowsInSums_ = 0;
    }

    int height_;
    QSize to_;
    bool alpha_;
    std::vector<int> columnOf_;
    std::vector<int> columnCount_;
    std::vector<uint64_t> sums_;
    QImage image_;
    int y_ = 0;          // the next source row
    int row_ = -1;       // the reduced row being summed
    int rowsInSums_ = 0;
};

// Everything with a destructor lives here, outside the function that calls setjmp.
struct Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source source;
    std::vector<uint8_t> row;
    std::optional<Averager> averager;
    ~Job() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Only trivially destructible locals: libpng's errors longjmp back into this frame.
bool run(Job& j, QSize to)
{
    if (setjmp(png_jmpbuf(j.png)))
        return false;
    png_set_read_fn(j.png, &j.source, readBytes);
    png_read_info(j.png, j.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(j.png, j.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (interlace != PNG_INTERLACE_NONE || !sizeAllowed(width, height) || to.width() > int(width)
        || to.height() > int(height))
        return false;
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(j.png, j.info, PNG_INFO_tRNS);
    // Every kind to 8-bit B, G, R, A: palettes and low depths expanded (with their transparency),
    // 16-bit channels rounded as the toolkit rounds them, grey spread to three channels.
    png_set_expand(j.png);
    if (depth == 16)
        png_set_scale_16(j.png);
    if (!(colour & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(j.png);
    png_set_bgr(j.png);
    if (!alpha)
        png_set_filler(j.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(j.png, j.info);
    if (png_get_rowbytes(j.png, j.info) != std::size_t(width) * 4)
        return false;
    j.row.resize(std::size_t(width) * 4);
    j.averager.emplace(int(width), int(height), to, alpha);
    if (!j.averager->valid())
        return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(j.png, j.row.data(), nullptr);
        j.averager->addRow(j.row.data());
    }
    // The chunks after the rows too, as the toolkit's reader reads them: a file it refuses is
    // refused here as well, so a picture shows at every size or at none.
    png_read_end(j.png, nullptr);
    return true;
}

} // namespace

QSize pngReducedSize(const FileBytes& f, const ImageInfo& info, const DecodeRequest& request)
{
    constexpr std::size_t kInterlaceAt = 28; // in IHDR, after the signature and the chunk's head
    if (!f.has(kInterlaceAt, 1) || f.data[kInterlaceAt] != 0)
        return {};
    return reductionFor(info.width, info.height, request);
}

QImage decodePngReduced(const FileBytes& f, QSize to)
{
    if (!to.isValid() || to.isEmpty())
        return {};
    Job j;
    j.source = Source{f.data, f.size, 0};
    j.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (!j.png)
        return {};
    j.info = png_create_info_struct(j.png);
    if (!j.info)
        return {};
    bool ok = false;
    try {
        ok = run(j, to);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    return ok ? j.averager->finish() : QImage();
}

} // namespace vv
