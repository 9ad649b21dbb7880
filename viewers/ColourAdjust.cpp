#include "ColourAdjust.h"

namespace vv {

void ColourAdjuster::begin()
{
    if (!engine_)
        return;
    opened_ = engine_->state();
    began_ = true;
}

bool ColourAdjuster::apply(const ColourTable& table)
{
    if (!engine_ || engine_->FileName().isEmpty())
        return false;
    // Setting the name it holds loads the file again.
    if (!engine_->setFileName(engine_->FileName()))
        return false;
    return engine_->adjustColours(table);
}

void ColourAdjuster::restore()
{
    if (engine_ && began_)
        engine_->restore(opened_);
    began_ = false;
}

QImage ColourAdjuster::picture() const
{
    return engine_ ? engine_->Picture() : QImage();
}

} // namespace vv
