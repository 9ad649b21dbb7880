// Big sequential JPEGs are decoded in bands by several decoders at once; every row must come out
// as one decoder alone writes it. The reference is Qt's own JPEG reader: the same library, one
// decoder, the same settings (slow integer DCT and smooth upsampling at its default quality,
// fast DCT and plain upsampling below 50).

#include "Decode.h"

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <jpeglib.h>

using namespace vv;

namespace {

struct Encoding {
    int width, height;
    bool grey;
    int hSamp, vSamp;     // the luma sampling factors (2, 2: 4:2:0)
    int restartRows;      // 0: no restart markers
    int quality;
};

// A picture with structure and noise, encoded as asked.
QByteArray encode(const Encoding& e)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(e.width);
    c.image_height = JDIMENSION(e.height);
    c.input_components = e.grey ? 1 : 3;
    c.in_color_space = e.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, e.quality, TRUE);
    if (!e.grey) {
        c.comp_info[0].h_samp_factor = e.hSamp;
        c.comp_info[0].v_samp_factor = e.vSamp;
    }
    c.restart_in_rows = e.restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(e.width) * c.input_components);
    uint32_t seed = 12345;
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < e.width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 27);
            const int block = ((x / 97) + (y / 61)) % 2 ? 60 : 0;
            const int r = (x * 255 / e.width + noise + block) & 0xFF;
            const int g = (y * 255 / e.height + noise) & 0xFF;
            const int b = ((x ^ y) + block) & 0xFF;
            if (e.grey) {
                row[std::size_t(x)] = JSAMPLE(r);
            } else {
                row[std::size_t(x) * 3] = JSAMPLE(r);
                row[std::size_t(x) * 3 + 1] = JSAMPLE(g);
                row[std::size_t(x) * 3 + 2] = JSAMPLE(b);
            }
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QImage qtReads(const QByteArray& bytes, int quality)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "jpeg");
    reader.setQuality(quality);
    return reader.read();
}

// The first row where the two differ, or -1.
int firstDifferentRow(const QImage& a, const QImage& b)
{
    const QImage::Format format = a.format() == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    const QImage x = a.convertToFormat(format), y = b.convertToFormat(format);
    const qsizetype bytes = qsizetype(x.width()) * (format == QImage::Format_RGB32 ? 4 : 1);
    for (int r = 0; r < x.height(); ++r) {
        if (std::memcmp(x.constScanLine(r), y.constScanLine(r), std::size_t(bytes)) != 0)
            return r;
    }
    return -1;
}

} // namespace

TEST(JpegBands, BigPicturesDecodeAsOneDecoderWould)
{
    if (!QImageReader::supportedImageFormats().contains("jpeg"))
        GTEST_SKIP() << "no Qt JPEG reader to compare with";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // 8.1 and 4.6 megapixels: four and two bands where the cores allow.
    const Encoding cases[] = {
        {3001, 2703, false, 2, 2, 0, 90},   // 4:2:0, sizes that end inside a block
        {2400, 1920, false, 2, 1, 0, 85},   // 4:2:2
        {2400, 1920, false, 1, 1, 0, 85},   // 4:4:4
        {3001, 2703, true, 1, 1, 0, 90},    // grey
        {2400, 1920, false, 2, 2, 3, 80},   // restart markers every three block rows
    };
    for (const Encoding& e : cases) {
        SCOPED_TRACE(testing::Message() << e.width << "x" << e.height << (e.grey ? " grey" : "") << " sampling "
                                        << e.hSamp << "x" << e.vSamp << " restart " << e.restartRows);
        const QByteArray bytes = encode(e);
        const QString path = tmp.filePath(QStringLiteral("big.jpg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        // Default options against Qt's high quality; fast DCT without smoothing against its low one.
        DecodeRequest fast;
        fast.jpeg.fancyUpsampling = false;
        fast.jpeg.dctMethod = 1;
        for (const auto& [request, quality] : {std::pair{DecodeRequest{}, 75}, std::pair{fast, 40}}) {
            clearDecodeCache();
            const Decoded ours = decodeFile(path, request);
            const QImage reference = qtReads(bytes, quality);
            ASSERT_FALSE(ours.image.isNull());
            ASSERT_EQ(ours.image.size(), reference.size());
            EXPECT_EQ(firstDifferentRow(ours.image, reference), -1) << "quality " << quality;
        }

        // Cut short: the rows past the end of the data are grey in every band.
        const QByteArray cut = bytes.left(bytes.size() * 2 / 3);
        clearDecodeCache();
        const Decoded partial = decodeBytes(reinterpret_cast<const uint8_t*>(cut.constData()), std::size_t(cut.size()), "jpg");
        const QImage reference = qtReads(cut, 75);
        ASSERT_FALSE(partial.image.isNull());
        ASSERT_EQ(partial.image.size(), reference.size());
        EXPECT_EQ(firstDifferentRow(partial.image, reference), -1) << "cut";
    }
}

// Within a budget, the bands run only on the threads it has to spare (none: one decoder does
// it all); the picture is the same whatever they get, and every thread taken is given back.
TEST(JpegBands, WithinABudgetBandsTakeOnlySpareThreads)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray bytes = encode({3001, 2703, false, 2, 2, 0, 90});
    const QString path = tmp.filePath(QStringLiteral("big.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    clearDecodeCache();
    const QImage alone = decodeFile(path).image;
    ASSERT_FALSE(alone.isNull());
    for (const int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        DecodeBudget budget(qint64(1) << 40, threads);
        clearDecodeCache();
        const Decoded within = decodeFile(path, {}, BudgetedDecode{budget, 1, {}, nullptr});
        EXPECT_EQ(firstDifferentRow(within.image, alone), -1);
        EXPECT_EQ(budget.threadsInUse(), 0);
        EXPECT_EQ(budget.bytesInUse(), 0);
    }
}
