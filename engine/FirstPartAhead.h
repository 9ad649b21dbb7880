#pragma once
// The part of the shown picture that the zoom viewer draws first, decoded on a worker once the
// user has stayed on the entry: opening the viewer then finds it ready instead of decoding it on
// the UI thread. Only the shown picture's part is held, never a whole decode, and any change of
// the shown picture (a step, an edit, a reload) drops it; while held it keeps its room in the
// program's decode budget.
#include "ImageTypes.h"

#include <QObject>
#include <QRect>
#include <QTimer>
#include <memory>

class QThreadPool;

namespace vv {

class DecodeBudget;
class ImageEngine;
struct EngineState;
struct FirstPartJob;

class FirstPartAhead : public QObject {
    Q_OBJECT
public:
    // Watches `view` (it must outlive this object). Decodes draw on `budget` (the program's
    // shared one when none is given).
    explicit FirstPartAhead(ImageEngine* view, DecodeBudget* budget = nullptr, QObject* parent = nullptr);
    ~FirstPartAhead() override;

    // The part decoded ahead: this size from the top-left corner of the edited picture. Until
    // the viewer says, the screen's free area with a margin (the viewer's own place is smaller).
    void setPartSize(QSize size) { partSize_ = size; }
    QSize partSize() const { return partSize_; }
    // How long the user stays on an entry before its part is decoded.
    void setStayMs(int ms) { stay_.setInterval(ms); }

    // The part held for this very picture (its load, edits and decode options) when it covers
    // `first`, waited for when a worker is still on it; null otherwise. `part` receives where it
    // lies in the edited picture. The part stays held (shared with the caller) until the shown
    // picture changes.
    QImage take(const EngineState& source, const JpegDecodeOptions& options, QRect first, QRect* part);
    ImageEngine* view() const { return view_; }
    // A part is held or on its way, and one is held (tests).
    bool isPreparing() const { return job_ != nullptr; }
    bool isReady() const;
    // Lets go of the part held and of a decode under way.
    void drop();

private:
    void viewChanged();
    void prepare();

    ImageEngine* view_;
    DecodeBudget* budget_;
    QSize partSize_;
    QTimer stay_;
    QThreadPool* pool_;
    std::shared_ptr<FirstPartJob> job_;
};

} // namespace vv
