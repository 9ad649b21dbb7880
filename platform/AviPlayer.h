#pragma once
// A small AVI player for the search window's animation: RIFF AVI files with one video stream of
// uncompressed (8-bit palette or 24-bit) or RLE8 frames. Every size, offset, run and palette index
// is checked against the data; a clip it cannot read is refused, a frame it cannot decode ends
// the clip there.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

class QTimer;

namespace vv::platform {

class AviClip {
public:
    // Largest file, frame side and frame count taken.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;
    static constexpr qint64 kMaxPixels = 4096 * 4096;
    static constexpr int kMaxFrames = 100000;

    // Parses the headers and finds the frames; false (and an empty clip) when the data is not
    // a clip this player reads.
    bool load(const QByteArray& data, QString* error = nullptr);
    // A file or a resource (":/...").
    bool loadFile(const QString& path, QString* error = nullptr);

    bool isEmpty() const { return frames_.isEmpty(); }
    int frameCount() const { return int(frames_.size()); }
    QSize frameSize() const { return QSize(width_, height_); }
    int bitsPerPixel() const { return bits_; }
    bool isRle() const { return rle_; }
    // Time between frames, from the clip's rate, kept within 10 ms .. 2 s.
    int frameIntervalMs() const { return intervalMs_; }

    // Frame i as an RGB32 picture. Frames build on the one before (run-length frames only carry
    // what changed), so asking out of order decodes again from frame 0. False when the frame's
    // data is damaged.
    bool frame(int index, QImage& out);

private:
    struct Chunk {
        qsizetype offset;
        qsizetype size;
        bool palette; // a palette change, not a picture
    };
    bool decodeChunk(const Chunk& c);
    bool decodeRle8(const uchar* p, qsizetype n);
    bool applyPaletteChange(const uchar* p, qsizetype n);
    void resetCanvas();

    QByteArray data_;
    QVector<Chunk> chunks_;      // pictures and palette changes, in stream order
    QVector<int> frames_;        // index into chunks_ of each picture
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = false;
    int bits_ = 0;
    bool rle_ = false;
    int intervalMs_ = 100;
    QVector<QRgb> palette_;      // as the header gave it (256 entries)
    QVector<QRgb> livePalette_;  // after palette changes
    QImage canvas_;              // Indexed8 for 8-bit clips, RGB32 for 24-bit ones
    int current_ = -1;           // frame the canvas shows
    int chunkPos_ = 0;           // next chunk to apply
};

// Plays a clip on a timer, in a loop, and hands each frame out.
class AviPlayer : public QObject {
    Q_OBJECT
public:
    explicit AviPlayer(QObject* parent = nullptr);
    // Opens a file or resource; false when it is missing or not readable as a clip.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return !clip_.isEmpty(); }
    const AviClip& clip() const { return clip_; }

    void play();
    void stop();
    bool isPlaying() const;
    QImage currentFrame() const { return frame_; }
    int currentIndex() const { return index_; }

signals:
    void frameChanged(const QImage& frame);

private:
    void step();
    AviClip clip_;
    QTimer* timer_ = nullptr;
    QImage frame_;
    int index_ = -1;
};

} // namespace vv::platform
