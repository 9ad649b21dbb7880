#pragma once
namespace vv {
// Puts the display list's selected path on the clipboard as text.
void CopyPictureLink();
// Puts the shown picture on the clipboard.
void CopyPictureToClipboard();
}
