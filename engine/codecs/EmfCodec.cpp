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

#include "../measure/OwnHeaders.h"

#include <cmath>

namespace vv {

namespace {

// The header's frame and the rendered size (measure/OwnHeaders.h), in the player's terms.
bool readPicture(const FileBytes& f, emf::Picture& p)
{
    emf::Frame frame;
    if (!emf::readFrame(f, frame))
        return false;
    p.headerSize = frame.headerSize;
    p.handles = frame.handles;
    p.frame = QRectF(frame.x, frame.y, frame.w, frame.h);
    p.pxPerMm = QSizeF(frame.pxPerMmX, frame.pxPerMmY);
    p.width = frame.width;
    p.height = frame.height;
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

const Codec kEmfCodec = {"EMF", sniffBy<kEmfReader>, measureBy<kEmfReader>, decodeEmf};

} // namespace vv
