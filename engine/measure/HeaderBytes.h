#pragma once
// The measuring core's view of a file's bytes, and the limits every reader checks a picture's
// size against. Plain C++: a program that only measures links no toolkit (see MeasureFile.h).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vv {

// The largest picture any decoder may allocate, in pixels (1 GiB at 32 bits per pixel).
inline constexpr long long kMaxPixels = 256LL * 1024 * 1024;
// No side may pass this; it is also the zoom limit of a side.
inline constexpr int kMaxSide = 32767;

inline bool sizeAllowed(long long w, long long h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// A file's suffix, lower case and without the dot: only a hint, for the types that have no
// signature. One longer than any type's suffix is kept as none.
class Suffix {
public:
    Suffix() = default;
    Suffix(std::string_view s) { set(s); }
    Suffix& operator=(std::string_view s)
    {
        set(s);
        return *this;
    }
    Suffix& operator=(const char* s) { return *this = std::string_view(s ? s : ""); }
    // From a toolkit string (anything with toLatin1()), for the engine's side.
    template <class Text>
        requires requires(const Text& t) { t.toLatin1(); }
    Suffix& operator=(const Text& text)
    {
        const auto latin = text.toLatin1();
        set(std::string_view(latin.constData(), std::size_t(latin.size())));
        return *this;
    }

    void set(std::string_view s)
    {
        if (!s.empty() && s.front() == '.')
            s.remove_prefix(1);
        if (s.size() >= sizeof text_)
            s = {};
        std::size_t i = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            text_[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        text_[i] = '\0';
    }
    std::string_view view() const { return text_; }
    bool empty() const { return text_[0] == '\0'; }
    bool operator==(std::string_view s) const { return view() == s; }
    bool operator==(const char* s) const { return view() == std::string_view(s ? s : ""); }

private:
    char text_[16] = {};
};

// A file's bytes in memory (all of them, or the start of a longer file).
struct HeaderBytes {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    Suffix suffix;

    bool has(std::size_t offset, std::size_t len) const { return offset <= size && len <= size - offset; }
    uint8_t u8(std::size_t o) const { return o < size ? data[o] : 0; }
    bool startsWith(const char* magic, std::size_t len, std::size_t offset = 0) const
    {
        return has(offset, len) && std::memcmp(data + offset, magic, len) == 0;
    }
    uint16_t le16(std::size_t o) const { return has(o, 2) ? uint16_t(data[o] | data[o + 1] << 8) : 0; }
    uint16_t be16(std::size_t o) const { return has(o, 2) ? uint16_t(data[o] << 8 | data[o + 1]) : 0; }
    uint32_t le32(std::size_t o) const
    {
        return has(o, 4) ? uint32_t(data[o]) | uint32_t(data[o + 1]) << 8 | uint32_t(data[o + 2]) << 16 | uint32_t(data[o + 3]) << 24 : 0;
    }
    uint32_t be32(std::size_t o) const
    {
        return has(o, 4) ? uint32_t(data[o]) << 24 | uint32_t(data[o + 1]) << 16 | uint32_t(data[o + 2]) << 8 | uint32_t(data[o + 3]) : 0;
    }
    uint64_t le64(std::size_t o) const { return has(o, 8) ? uint64_t(le32(o)) | uint64_t(le32(o + 4)) << 32 : 0; }
    uint64_t be64(std::size_t o) const { return has(o, 8) ? uint64_t(be32(o)) << 32 | uint64_t(be32(o + 4)) : 0; }
};

// What a header says: the picture's size and the depth stored in the file.
struct HeaderInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;          // stored depth (a 4-bit BMP reports 4, a colour JPEG 24)
    const char* type = nullptr;    // the reader that read it: "JPG", "PNG", ... (set by the core)
    bool isValid() const { return width > 0 && height > 0 && bitsPerPixel > 0; }
};

} // namespace vv
