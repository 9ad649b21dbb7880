#pragma once
// The Edit menu's flips and quarter turns of the shown picture.

namespace vv {

class ImageEngine;

void mnuEditRotate90_Click();
void mnuEditRotate180_Click();
void mnuEditRotate270_Click();
void mnuEditFlipHorizontal_Click();
void mnuEditFlipVertical_Click();

// A flip of what an engine instance holds, painted mirrored over itself (false: nothing held).
bool FlipPicture(ImageEngine* engine, bool horizontal);

} // namespace vv
