/*
 * Setters for the values the windows watch: most store a new value and emit its signal only when
 * it differs, so listeners hear real changes; the two show flags store and announce every set.
 */
#include "AppState.h"

namespace vv {

AppState::AppState(QObject* parent)
    : QObject(parent)
{
}

void AppState::setCurrentPicture(int position)
{
    // Anything below -1 is clamped to -1, the no-picture value.
    if (position < -1)
        position = -1;
    if (position == currentPicture_)
        return;
    currentPicture_ = position;
    emit currentPictureChanged(position);
}

void AppState::setZoomStep(int step)
{
    // Steps outside 1..11 are dropped silently, so 12 leaves the step and emits nothing.
    if (step < 1 || step > 11 || step == zoomStep_)
        return;
    zoomStep_ = step;
    emit zoomStepChanged(step);
}

void AppState::setSlideShowTarget(SlideShowTarget target)
{
    if (target == target_)
        return;
    target_ = target;
    emit slideShowTargetChanged(target);
}

void AppState::setForwardOrder(bool forward)
{
    if (forward == forward_)
        return;
    forward_ = forward;
    emit forwardOrderChanged(forward);
}

void AppState::setPlainShowOn(bool on)
{
    plainShow_ = on;
    emit plainShowSet(on);
}

void AppState::setFullScreenShowOn(bool on)
{
    fullScreenShow_ = on;
    emit fullScreenShowSet(on);
}

} // namespace vv
