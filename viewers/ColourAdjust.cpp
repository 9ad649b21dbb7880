#include "ColourAdjust.h"

namespace vv {

void ColourAdjuster::begin()
{
    if (!engine_)
        return;
    opened_ = engine_->state();
    ownLoad_ = opened_.load;
    began_ = true;
    rebased_ = false;
}

bool ColourAdjuster::apply(const ColourTable& table)
{
    if (!engine_ || engine_->FileName().isEmpty())
        return false;
    if (began_ && engine_->loadNumber() != ownLoad_) {
        // Another picture came in under the open dialog: what the view shows now is what a close
        // without OK must leave, not the picture of the opening.
        opened_ = engine_->state();
        rebased_ = true;
    }
    // Setting the name it holds loads the file again.
    const bool loaded = engine_->setFileName(engine_->FileName());
    ownLoad_ = engine_->loadNumber();
    if (!loaded)
        return false;
    return engine_->adjustColours(table);
}

void ColourAdjuster::restore()
{
    // Only over the dialog's own load: after another load the engine holds the shown entry.
    if (engine_ && began_ && engine_->loadNumber() == ownLoad_)
        engine_->restore(opened_);
    began_ = false;
}

QImage ColourAdjuster::picture() const
{
    return engine_ ? engine_->Picture() : QImage();
}

} // namespace vv
