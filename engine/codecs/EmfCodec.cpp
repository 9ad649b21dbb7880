// Enhanced metafiles (.EMF), drawn by our own record player (EmfPlayer.cpp).
//
// Size rule: the picture is the header's frame (in 0.01 mm) converted to pixels of the
// reference device the file was recorded on (its szlDevice pixels over szlMillimeters). When
// the frame is empty, or the device sizes are missing, the bounds (already in device pixels)
// stand in. A picture whose longer side would pass 4096 pixels is scaled down to 4096, aspect
// kept. That size is both what we report and what a full decode renders; BitsPerPixel is 24,
// the depth of the rendered picture.

#include "CodecList.h"
#include "EmfRecords.h"

#include <cmath>

namespace vv {

namespace {

constexpr int kMaxRenderSide = 4096;
constexpr uint32_t kMinHeaderSize = 88;

bool isEmf(const FileBytes& f)
{
    return f.has(0, kMinHeaderSize) && f.le32(0) == emf::Header && f.le32(40) == emf::kSignature;
}

bool readPicture(const FileBytes& f, emf::Picture& p)
{
    if (!isEmf(f))
        return false;
    const uint32_t headerSize = f.le32(4);
    if (headerSize < kMinHeaderSize || headerSize > f.size)
        return false;
    auto i32 = [&f](std::size_t o) { return double(int32_t(f.le32(o))); };
    const double bl = i32(8), bt = i32(12), br = i32(16), bb = i32(20);
    const double fl = i32(24), ft = i32(28), fr = i32(32), fb = i32(36);
    const double devW = i32(72), devH = i32(76), mmW = i32(80), mmH = i32(84);

    const bool deviceKnown = devW > 0 && devH > 0 && mmW > 0 && mmH > 0;
    // Without a reference device, assume the common 96 pixels per inch.
    p.pxPerMm = deviceKnown ? QSizeF(devW / mmW, devH / mmH) : QSizeF(96 / 25.4, 96 / 25.4);
    if (deviceKnown && fr > fl && fb > ft) {
        const double sx = p.pxPerMm.width() / 100, sy = p.pxPerMm.height() / 100;
        p.frame = QRectF(fl * sx, ft * sy, (fr - fl) * sx, (fb - ft) * sy);
    } else if (br >= bl && bb >= bt) {
        p.frame = QRectF(bl, bt, br - bl + 1, bb - bt + 1);   // inclusive bounds
    } else {
        return false;
    }
    if (!(p.frame.width() > 0) || !(p.frame.height() > 0) || !std::isfinite(p.frame.width()) ||
        !std::isfinite(p.frame.height()))
        return false;

    double w = p.frame.width(), h = p.frame.height();
    const double longer = std::max(w, h);
    if (longer > kMaxRenderSide) {
        w = w * kMaxRenderSide / longer;
        h = h * kMaxRenderSide / longer;
    }
    p.width = std::max(1, int(std::lround(w)));
    p.height = std::max(1, int(std::lround(h)));
    p.headerSize = headerSize;
    p.handles = f.le16(56);
    return sizeAllowed(p.width, p.height);
}

int sniffEmf(const FileBytes& f) { return isEmf(f) ? Signature : NotMine; }

bool measureEmf(const FileBytes& f, ImageInfo& info)
{
    emf::Picture p;
    if (!readPicture(f, p))
        return false;
    info.width = p.width;
    info.height = p.height;
    info.bitsPerPixel = 24;
    return true;
}

bool decodeEmf(const FileBytes& f, const DecodeRequest& request, Decoded& out)
{
    emf::Picture p;
    if (!readPicture(f, p))
        return false;
    // A vector picture can be drawn straight at the size asked for.
    int w = p.width, h = p.height;
    if (request.cover.isValid() && request.cover.width() > 0 && request.cover.height() > 0) {
        const double scale = std::max(double(request.cover.width()) / w, double(request.cover.height()) / h);
        if (scale < 1) {
            w = std::max(1, int(std::ceil(w * scale)));
            h = std::max(1, int(std::ceil(h * scale)));
        }
    }
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(Qt::white);
    if (!emf::playRecords(f, p, image))
        return false;
    out.image = std::move(image);
    out.info.width = p.width;
    out.info.height = p.height;
    out.info.bitsPerPixel = 24;
    out.info.format = "EMF";
    return true;
}

} // namespace

const Codec kEmfCodec = {"EMF", sniffEmf, measureEmf, decodeEmf};
const CodecHeader kEmfHeader = {"EMF", sniffEmf, measureEmf};

} // namespace vv
