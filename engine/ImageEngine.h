#pragma once
// ImageEngine: one picture held on the UI thread, with its source file, edits, zoom and scroll.
// It is a widget because the zoom viewer shows one; the other instances stay hidden.
// Member names follow the image control the program was designed around.

#include "FileIdentity.h"
#include "ImageTypes.h"
#include "PixelOps.h"
#include "ZoomTiles.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace vv {

// What an instance holds, as a value: commands take it when they start (a save writes what was
// shown then), and a colour dialog closed without OK puts it back.
struct EngineState {
    QString fileName;
    QImage picture;               // the held picture, edited, possibly reduced
    ImageInfo info;               // the stored size turned with the edits, the stored depth
    bool reduced = false;
    bool baked = false;           // edited by a paint that cannot be replayed: the picture is full size
    EditList edits;               // since the file was loaded
    JpegDecodeOptions decodedWith; // the options the held picture was decoded with
    FileIdentity loadedFrom;      // the file as it was when it was loaded (nothing: never replay)
    quint64 load = 0;             // which load this is: every load of an instance gets a new number

    // The file is no longer the one the picture was loaded from (another size, time or inode,
    // gone, or written over since): its decode would not be the picture the edits were made on.
    bool fileChanged() const;
    // The full-size picture with the edits: the held picture when it is full size and was
    // decoded with these options, else the file decoded again and the edits replayed. When the
    // file has changed since its load, the held picture as it is, with its edits (they are never
    // replayed onto a file that may already hold them). Null when there is no picture, or when a
    // reduced picture's unchanged file can no longer be decoded.
    QImage fullPicture(const JpegDecodeOptions& options) const { return covering(options, QSize()); }
    // The same from a decode that may be reduced as long as it covers `cover` (edited sides).
    QImage covering(const JpegDecodeOptions& options, QSize cover) const;
};

struct PendingWhole;
struct BudgetedDecode;
class FirstPartAhead;

class ImageEngine : public QWidget {
    Q_OBJECT
public:
    enum ScaleModes { Twips = 1, Pixels = 3 };

    explicit ImageEngine(QWidget* parent = nullptr);
    ~ImageEngine() override;

    // Setting a path loads it before returning, replacing the picture and its edits; "" empties;
    // setting the same path again reloads the file. Returns false when the file cannot be read
    // (the instance is then empty: 0 x 0 x 0, no picture).
    QString FileName() const { return fileName_; }
    bool setFileName(const QString& path);

    // Decodes may be reduced to cover this size (a pane, a thumbnail); edits act on the held
    // picture and are kept as a list, so that saves and the other whole-picture commands get the
    // full picture with them. An invalid size means: always full size.
    void setDecodeHint(QSize cover) { hint_ = cover; }
    bool isReduced() const
    {
        settled();
        return reduced_;
    }
    // Makes the held picture full size (the file decoded again, the edits replayed); false when
    // it cannot be had, and when the file changed since its load (the pane-size picture is then
    // all there is of it).
    bool ensureFullPicture();
    // Takes a picture decoded elsewhere (the view's decode-ahead) as the load of `path`.
    void adopt(const QString& path, const Decoded& decoded);
    // Takes another decode of the held file (the pane changed size) and replays the edits on it.
    // A picture whose edits cannot be replayed keeps its held picture.
    void adoptKeepingEdits(const Decoded& decoded);

    // The edits made since the last load.
    const EditList& edits() const { return edits_; }
    bool hasEdits() const { return baked_ || !edits_.isEmpty(); }
    EngineState state() const;
    // Puts back what state() took, that load included (its number comes back with it).
    void restore(const EngineState& state);
    // The number of the load held now (EngineState::load).
    quint64 loadNumber() const { return load_; }
    // The file held may have been rewritten since its load.
    bool fileChanged() const;
    // A file was written (a save, under any of its names). Its kept decodes are forgotten. When it
    // is the held file and `written` is what went into it (a state of the load held now, with
    // the edits held now), the file as now written becomes the starting point: nothing is left
    // to replay, and the held picture stays. Any other write over the held file leaves the held
    // picture the only copy of its edits, which are then never replayed onto the file.
    void fileWritten(const QString& path, const EngineState* written);
    // The full-size decode of FileName with the edits replayed (the held picture itself when it
    // is not reduced, or when the file changed since its load); null when there is no picture.
    QImage editedFullPicture() const;
    // The same from a decode that may be reduced as long as it covers `cover` (a screen).
    QImage editedPicture(QSize cover) const;

    // The held, edited picture, or its thumbnail while ThumbnailSize is not 0.
    QImage Picture() const;
    // The held picture, possibly reduced, without thumbnailing (the main view draws from it).
    const QImage& heldPicture() const
    {
        settled();
        return picture_;
    }
    // Replaces the held picture (the zoom viewer shows the main view's picture this way). With
    // `stored`, the picture stands for one of that size and depth (a pane-size decode shown as
    // the whole: zoom 1 is the stored size).
    void setPicture(const QImage& picture);
    void setPicture(const QImage& picture, const ImageInfo& stored);
    // Takes another instance's whole picture with its edits, as editedFullPicture() gives it
    // (the zoom viewer shows the main view's picture this way). Where that means decoding the
    // file again and the file's type can decode a part by itself, the part `firstView` shows
    // from the top-left corner (in the whole picture's pixels) is decoded first and held, and
    // the whole is decoded on a worker meanwhile. Until it arrives, nothing draws, reports or
    // hands out a pixel outside the part: whatever needs one waits for the whole.
    // A part decoded ahead for this picture (FirstPartAhead) is taken instead of decoding it here.
    void takeWholePictureOf(const ImageEngine& other, QSize firstView, FirstPartAhead* ahead = nullptr);
    // The part `first` of the whole picture `source` stands for (edited, in the whole picture's
    // pixels), decoded by itself, when that is how the picture is best had: a pane-size picture
    // of an unchanged file whose type can decode a part, with no whole decode of it kept, and a
    // part smaller than the whole. Null otherwise. Any thread.
    static QImage decodeFirstPart(const EngineState& source, const JpegDecodeOptions& options, QRect first,
                                  const BudgetedDecode& within);
    static bool wantsFirstPart(const EngineState& source, const JpegDecodeOptions& options, QRect first);
    // Only a part of the picture is held yet (takeWholePictureOf).
    bool isPartial() const { return pending_ != nullptr; }
    // The part held, in the whole picture's pixels (the whole picture when it is all there).
    QRect heldPart() const;
    // Waits until the whole picture is held.
    void waitForWhole();

    int ImageWidth() const { return info_.width; }
    int ImageHeight() const { return info_.height; }
    int BitsPerPixel() const { return info_.bitsPerPixel; }
    const ImageInfo& info() const { return info_; }
    bool isEmpty() const { return picture_.isNull(); }

    int ThumbnailSize() const { return thumbnailSize_; }
    void setThumbnailSize(int n) { thumbnailSize_ = n < 0 ? 0 : n; }
    int Appearance() const { return appearance_; }
    void setAppearance(int a) { appearance_ = a; }

    // 1 means 100 %. Fails (and keeps the zoom) when a zoomed side would pass kMaxSide. Only the
    // part in view is ever drawn, so the zoomed picture's pixel count does not matter.
    double Zoom() const { return zoom_; }
    bool setZoom(double zoom);

    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    void setScrollX(int x);
    void setScrollY(int y);
    int ScrollMaxX() const;
    int ScrollMaxY() const;

    // Colour of the shown pixel at X, Y (in ScaleMode units of the visible surface), &H00BBGGRR;
    // 0 off the picture.
    quint32 Point(double x, double y) const;
    // How the zoomed picture maps onto the held one (the drawing and Point share it).
    ZoomMapping zoomMapping() const;

    // The drawing surface: the picture itself, measured in ScaleMode units (15 twips a pixel).
    int ScaleMode() const { return scaleMode_; }
    void setScaleMode(int mode) { scaleMode_ = mode == Pixels ? Pixels : Twips; }
    double ScaleWidth() const;
    double ScaleHeight() const;
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool on) { autoRedraw_ = on; }
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);

    // Draws the source rectangle (X2, Y2, W2, H2) of a picture into the destination rectangle
    // (X1, Y1, W1, H1) of the held picture, in ScaleMode units; a negative W1 or H1 mirrors.
    bool PaintPicture(const QImage& source, double x1, double y1, double w1, double h1,
                      double x2, double y2, double w2, double h2);

    // 1: a quarter turn clockwise; 0: anticlockwise. Fails on an empty instance.
    bool Rotate(int direction);
    bool Brightness(int value);
    bool Contrast(int value);
    bool ColorBalance(int red, int green, int blue);
    // Any chain of colour adjustments in one pass (the dialogs' preview).
    bool adjustColours(const ColourTable& table);

    // Writes the full-size picture with its edits as JPEG with the save options.
    bool SaveJpeg(const QString& path, QString* error = nullptr);

    // JPEG decoding options (applied to the next load).
    bool JpegFancyUpsizing() const { return jpeg_.fancyUpsampling; }
    void setJpegFancyUpsizing(bool on) { jpeg_.fancyUpsampling = on; }
    bool JpegTwoPassQuantize() const { return jpeg_.twoPassQuantize; }
    void setJpegTwoPassQuantize(bool on) { jpeg_.twoPassQuantize = on; }
    int DitherMode() const { return jpeg_.ditherMode; }
    void setDitherMode(int v) { jpeg_.ditherMode = qBound(0, v, 2); }
    int JpegDctMethod() const { return jpeg_.dctMethod; }
    void setJpegDctMethod(int v) { jpeg_.dctMethod = qBound(0, v, 2); }
    int JpegDitherMethod() const { return jpeg_.ditherMethod; }
    void setJpegDitherMethod(int v) { jpeg_.ditherMethod = qBound(0, v, 2); }
    const JpegDecodeOptions& jpegDecodeOptions() const { return jpeg_; }

    // JPEG writing options.
    const JpegSaveOptions& jpegSaveOptions() const { return save_; }
    bool JpegOptimize() const { return save_.optimize; }
    void setJpegOptimize(bool on) { save_.optimize = on; }
    int JpegQuality() const { return save_.quality; }
    void setJpegQuality(int v) { save_.quality = qBound(1, v, 100); }
    int JpegSmoothing() const { return save_.smoothing; }
    void setJpegSmoothing(int v) { save_.smoothing = qBound(1, v, 100); }

signals:
    void Change();
    // Key code as the toolkit numbered keys (arrows 37-40 ...); shift: 1 Shift, 2 Ctrl, 4 Alt.
    void KeyDown(int keyCode, int shift);
    // Button: 1 left, 2 right, 4 middle; X and Y in twips.
    void MouseMove(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void wholeArrived();
    void clear();
    // Lets a picture still being decoded go (a new picture replaces the part held).
    void dropPending();
    // The whole picture for what a const member is about to hand out or read.
    void settled() const;
    void takeWhole(const QImage& whole);
    // The whole picture is to be decoded on a worker, which starts once the part held has been
    // painted (or when something waits for the whole).
    void decodeWholeLater(const EngineState& source, const JpegDecodeOptions& options);
    void startDecodingWhole();
    // A new load of `path` begins: its number and the file as it is now.
    void beginLoad(const QString& path);
    void setHeld(const QImage& picture, bool reduced);
    void takeDecode(const Decoded& decoded);
    double unitsPerPixel() const { return scaleMode_ == Twips ? 15.0 : 1.0; }
    void clampScroll();
    void fitToPicture();
    // The shown picture's part that the view covers, and a wait for the whole when the part
    // held lacks some of it.
    QRect viewInPicture() const;
    void waitForViewIfMissing();

    QString fileName_;
    QImage picture_;
    ImageInfo info_;
    bool reduced_ = false;
    bool baked_ = false;
    EditList edits_;
    JpegDecodeOptions decodedWith_;
    FileIdentity loadedFrom_;
    quint64 load_ = 0;
    QSize hint_;
    int thumbnailSize_ = 0;
    int appearance_ = 0;
    double zoom_ = 1.0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int scaleMode_ = Twips;
    bool autoRedraw_ = false;
    bool autoSize_ = false;
    JpegDecodeOptions jpeg_;
    JpegSaveOptions save_;
    ZoomTiles tiles_; // empty until the instance is painted
    // While a picture arrives in two steps: the worker's job, and where the part held lies.
    std::shared_ptr<PendingWhole> pending_;
    QRect part_;
};

// Maps a key of the toolkit to the key code the program's handlers expect.
// Waits for the workers that decode whole pictures for the engine instances (the zoom viewer's
// whole picture, a view's full-resolution pass): the program's owner calls it before any engine
// instance or window goes. Later requests for such a decode are not started.
void stopEngineWorkers();

int legacyKeyCode(int qtKey);
int legacyShiftMask(Qt::KeyboardModifiers modifiers);

} // namespace vv
