#pragma once
// What the locked-down GraphicsMagick may do (MagickCodecs.cpp). Tests check the lock-down here,
// without GraphicsMagick's own headers.

namespace vv::magick {

enum class Access { Execute, Read, Write, UrlFtp, UrlFile, UrlHttp };

// Asks GraphicsMagick's access check exactly as its coders do, on this thread.
bool magickWouldAllow(Access access, const char* path);

// Whether GraphicsMagick still has a coder of this name ("PCX", "PS", ...).
bool magickHasCoder(const char* name);

} // namespace vv::magick
