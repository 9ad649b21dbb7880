#pragma once
// A TIFF's first directory, read to the answer the decoder's library gives when it opens the
// file (TiffHeader.cpp).

#include "HeaderBytes.h"

namespace vv {

class FileWindow;

namespace tiff {

bool readTiffInfo(const HeaderBytes& f, HeaderInfo& info);
bool readTiffInfo(FileWindow& f, HeaderInfo& info);

} // namespace tiff
} // namespace vv
