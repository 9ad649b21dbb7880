// Our own TIFF directory reader (the TIF codec's measure) against libtiff, which decodes: every
// TIFF fixture, cut and changed, and a table of directories written by hand, must measure as
// libtiff opens them. Where libtiff refuses a file, the table pins that we refuse it too.

#include "Codec.h"
#include "Decode.h"
#include "Fixtures.h"
#include "codecs/CodecList.h"
#include "measure/FileWindow.h"
#include "measure/TiffHeader.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace vv;
using namespace fixtures;

namespace {

// Only points at the array's bytes, so the QByteArray must outlive the returned FileBytes.
FileBytes bytesOf(const QByteArray& data)
{
    FileBytes f;
    f.data = reinterpret_cast<const uint8_t*>(data.constData());
    f.size = std::size_t(data.size());
    return f;
}

// A default Answer is the refusal, so `{}` in a table means the file must be refused; equality
// compares all four fields.
struct Answer {
    bool ok = false;
    int width = 0, height = 0, bits = 0;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a)
{
    return a.ok ? os << a.width << "x" << a.height << "x" << a.bits : os << "refused";
}

// A file counts as read only if readTiffInfo succeeds and the result is valid. A second read then
// goes through a FileWindow that holds only the first 16 bytes and fetches the rest through the
// callback, and it must give the same width, height and bits.
Answer ours(const QByteArray& data)
{
    HeaderInfo info;
    if (!tiff::readTiffInfo(bytesOf(data), info) || !info.isValid())
        return {};
    // Read in pieces, as a long file is, it must say the same.
    FileWindow window(reinterpret_cast<const uint8_t*>(data.constData()), std::min<std::size_t>(std::size_t(data.size()), 16),
                      std::size_t(data.size()), [&data](uint8_t* out, std::size_t n, std::size_t at) -> long {
                          // A read at or past the end returns 0 bytes; otherwise at most the bytes
                          // that remain are copied. For example, n = 10 at 5 bytes from the end
                          // copies 5.
                          if (at >= std::size_t(data.size()))
                              return 0;
                          const std::size_t got = std::min(n, std::size_t(data.size()) - at);
                          std::memcpy(out, data.constData() + at, got);
                          return long(got);
                      });
    HeaderInfo pieces;
    // Only a full read should get this far, so the windowed read must succeed as well.
    EXPECT_TRUE(tiff::readTiffInfo(window, pieces));
    EXPECT_EQ(pieces.width, info.width);
    EXPECT_EQ(pieces.height, info.height);
    EXPECT_EQ(pieces.bitsPerPixel, info.bitsPerPixel);
    return {true, info.width, info.height, info.bitsPerPixel};
}

// libtiff's view of the same bytes, reduced to the same Answer so both can be compared with ==.
Answer libtiff(const QByteArray& data)
{
    ImageInfo info;
    if (!measureTiffWithLibrary(bytesOf(data), info))
        return {};
    return {true, info.width, info.height, info.bitsPerPixel};
}

// Whatever libtiff opens, we measure alike; we may be the more lenient.
void expectAgrees(const QByteArray& data, const std::string& what)
{
    // Where libtiff refuses, nothing is checked, so a damaged file that only we accept does not
    // fail the test.
    const Answer theirs = libtiff(data);
    if (theirs.ok) {
        EXPECT_EQ(ours(data), theirs) << what;
    }
}

// ---- directories written by hand ------------------------------------------------------------

enum Type : uint16_t { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SShort = 8, SLong = 9, Long8 = 16 };

// One directory entry. values are written with the width of type, in the Spec's byte order.
struct Field {
    uint16_t tag;
    uint16_t type;
    std::vector<uint64_t> values;
    // The all-ones default means "use values.size()". Setting it lets an entry claim a count that
    // differs from the values actually written.
    uint64_t count = ~uint64_t(0);   // the values' number unless given
};

struct Spec {
    // Selects the BigTIFF header, eight-byte counts and offsets, and 20-byte entries in place of
    // 12.
    bool big = false;                // BigTIFF
    bool bigEndian = false;
    int pixelBytes = 128;
    std::vector<Field> fields;
    // cutAt takes precedence; when it is 0, chop bytes are removed from the end, and chop 0 keeps
    // the whole file.
    int cutAt = 0;                   // the file cut to this many bytes (0: whole)
    int chop = 0;                    // or this many bytes cut off its end

    Field* find(uint16_t tag)
    {
        for (Field& f : fields)
            if (f.tag == tag)
                return &f;
        return nullptr;
    }
    // Replaces the first entry with this tag in place, keeping its position and resetting count to
    // the default, or appends a new one. Position matters, because entries are written in vector
    // order and out-of-line values in that same order.
    Spec& set(uint16_t tag, uint16_t type, std::vector<uint64_t> values)
    {
        if (Field* f = find(tag))
            *f = Field{tag, type, std::move(values)};
        else
            fields.push_back(Field{tag, type, std::move(values)});
        return *this;
    }
    // Removes every entry with this tag, including duplicates added with add().
    Spec& drop(uint16_t tag)
    {
        std::erase_if(fields, [tag](const Field& f) { return f.tag == tag; });
        return *this;
    }
    // Appends even when the tag is already present, which is how the duplicate-tag case is made.
    Spec& add(Field f)
    {
        fields.push_back(std::move(f));
        return *this;
    }
};

// Byte size of one value of the type: Rational (two longs) and Long8 fall to the default of 8.
int widthOf(uint16_t type)
{
    switch (type) {
    case Byte: case Ascii: return 1;
    case Short: case SShort: return 2;
    case Long: case SLong: return 4;
    default: return 8;
    }
}

// A 16 x 8 grey picture of one 8-bit strip, its pixels after the header, its directory after
// them, the values that do not fit their entries after the directory.
Spec plainGrey()
{
    // The tags are the TIFF baseline ones: width 16, length 8, 8 bits, no compression (259 = 1),
    // photometric 1, strip offset 16, one sample, 8 rows a strip, and 128 = 16 × 8 bytes in the
    // strip.
    Spec s;
    s.fields = {
        {256, Short, {16}}, {257, Short, {8}}, {258, Short, {8}}, {259, Short, {1}}, {262, Short, {1}},
        {273, Long, {16}}, {277, Short, {1}}, {278, Short, {8}}, {279, Long, {128}},
    };
    return s;
}

// Lays out the header, padded to 16 bytes, then pixelBytes of 0x40, then the directory, then any
// values too long for their entries. For plainGrey the directory starts at 16 + 128 = 144 and
// out-of-line data at 144 + 2 + 9 × 12 + 4 = 258.
QByteArray build(const Spec& s)
{
    QByteArray out;
    // Writes v in width bytes at offset at, growing the array with zeros first, so a later field
    // may be written past the current end.
    auto put = [&](qsizetype at, uint64_t v, int width) {
        if (out.size() < at + width)
            out.resize(at + width, '\0');
        for (int i = 0; i < width; ++i) {
            // Little-endian puts the lowest byte first; big-endian puts it last, so 16 over two
            // bytes is 10 00 in "II" and 00 10 in "MM".
            const int shift = s.bigEndian ? 8 * (width - 1 - i) : 8 * i;
            out[at + i] = char((v >> shift) & 0xFF);
        }
    };
    out = s.bigEndian ? QByteArray("MM", 2) : QByteArray("II", 2);
    put(2, s.big ? 43 : 42, 2);
    if (s.big) {
        // The BigTIFF header continues with the offset size (8) and a reserved zero before its
        // eight-byte directory offset.
        put(4, 8, 2);
        put(6, 0, 2);
    }
    // Header padding up to 16, so the pixels start where plainGrey's strip offset of 16 points.
    out.resize(16, '\0');
    out += QByteArray(s.pixelBytes, '\x40');
    // Keeps the directory at an even offset, as TIFF asks for directories.
    if (out.size() % 2)
        out += '\0';
    const qsizetype dir = out.size();
    // The first directory's offset sits at byte 4 in a classic file and byte 8 in BigTIFF.
    put(s.big ? 8 : 4, uint64_t(dir), s.big ? 8 : 4);
    const int countSize = s.big ? 8 : 2, entrySize = s.big ? 20 : 12, inEntry = s.big ? 8 : 4;
    put(dir, s.fields.size(), countSize);
    // The next-directory offset after the last entry is left at zero, meaning no further
    // directories. Out-of-line values begin after it.
    qsizetype data = dir + countSize + qsizetype(s.fields.size()) * entrySize + (s.big ? 8 : 4);
    out.resize(data, '\0');
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
        const Field& f = s.fields[i];
        const qsizetype e = dir + countSize + qsizetype(i) * entrySize;
        const int w = widthOf(f.type);
        put(e, f.tag, 2);
        put(e + 2, f.type, 2);
        // The count is written even when it disagrees with the values given, which is how
        // deliberately wrong counts are made.
        put(e + 4, f.count == ~uint64_t(0) ? f.values.size() : f.count, s.big ? 8 : 4);
        const qsizetype valueAt = e + (s.big ? 12 : 8);
        const qsizetype length = qsizetype(f.values.size()) * w;
        qsizetype at = valueAt;
        // Values longer than the inline space (4 bytes classic, 8 BigTIFF) go at the current end
        // of the file, and the entry holds their offset. Three shorts (6 bytes), for example, move
        // out in a classic file but stay inline in BigTIFF.
        if (length > inEntry) {
            at = out.size();
            put(valueAt, uint64_t(at), inEntry);
        }
        for (std::size_t k = 0; k < f.values.size(); ++k)
            put(at + qsizetype(k) * w, f.values[k], w);
    }
    return s.cutAt > 0 ? out.left(s.cutAt) : out.chopped(s.chop);
}

} // namespace

// Every TIFF fixture measures as libtiff opens it, whole, cut short and with bytes changed.
TEST(TiffHeader, FixturesMeasureAsLibtiffOpensThem)
{
    // A fixed seed, so the changed bytes, and any failure they cause, repeat from run to run.
    std::mt19937 random(20240611);
    int files = 0, read = 0;
    QDirIterator it(fixturePath(QString()), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray data = readFileBytes(path);
        // Only files starting with a TIFF byte-order mark count as fixtures here.
        if (!data.startsWith("II") && !data.startsWith("MM"))
            continue;
        ++files;
        const Answer theirs = libtiff(data);
        // A fixture libtiff cannot open is itself broken, so this stops the test rather than
        // comparing.
        ASSERT_TRUE(theirs.ok) << qPrintable(path);
        EXPECT_EQ(ours(data), theirs) << qPrintable(path);
        read += theirs.ok;
        // Cuts start at the 8-byte classic header and step by a 97th of the size, at least 1,
        // giving roughly 97 cuts a file whatever its length.
        for (int cut = 8; cut < data.size(); cut += std::max<qsizetype>(1, data.size() / 97))
            expectAgrees(data.left(cut), path.toStdString() + " cut at " + std::to_string(cut));
        // 300 rounds that change 1 to 4 bytes each in turn (1 + k % 4), at random positions that
        // may repeat.
        for (int k = 0; k < 300; ++k) {
            QByteArray changed = data;
            for (int n = 0; n < 1 + k % 4; ++n)
                changed[qsizetype(random() % std::size_t(changed.size()))] = char(random());
            expectAgrees(changed, path.toStdString() + " changed, round " + std::to_string(k));
        }
    }
    // Guards against the fixture directory being empty or moved, which would otherwise pass with
    // nothing checked.
    EXPECT_GE(files, 17);
}

// Directories written by hand: what libtiff makes of them, and we with it.
TEST(TiffHeader, HandWrittenDirectories)
{
    // Each case starts from plainGrey and applies only its own change before building.
    const auto with = [](std::function<void(Spec&)> change) {
        Spec s = plainGrey();
        change(s);
        return build(s);
    };
    struct Case {
        const char* what;
        QByteArray file;
        Answer expected;
    };
    const Answer grey{true, 16, 8, 8};
    const Case cases[] = {
        {"plain grey", with([](Spec&) {}), grey},
        {"big-endian", with([](Spec& s) { s.bigEndian = true; }), grey},
        {"BigTIFF", with([](Spec& s) { s.big = true; }), grey},
        {"BigTIFF, big-endian, eight-byte strip table", with([](Spec& s) {
             s.big = s.bigEndian = true;
             s.set(273, Long8, {16}).set(279, Long8, {128});
         }), grey},
        {"sizes as bytes and longs", with([](Spec& s) { s.set(256, Byte, {16}).set(257, Long, {8}); }), grey},
        {"width as a rational", with([](Spec& s) { s.set(256, Rational, {16}); }), {}},
        {"width of two values", with([](Spec& s) { s.set(256, Short, {16, 16}); }), {}},
        {"no length", with([](Spec& s) { s.drop(257); }), {}},
        {"no width", with([](Spec& s) { s.drop(256); }), {}},
        {"no strip offsets", with([](Spec& s) { s.drop(273); }), {}},
        {"rows per strip 0", with([](Spec& s) { s.set(278, Short, {0}); }), {}},
        {"planar configuration 3", with([](Spec& s) { s.set(284, Short, {3}); }), {}},
        {"RGB with one value a sample", with([](Spec& s) {
             // 384 = 16 × 8 × 3 bytes for three 8-bit samples; bits are reported for the whole
             // pixel, 24.
             s.set(277, Short, {3}).set(258, Short, {8, 8, 8}).set(262, Short, {2}).set(279, Long, {384});
             s.pixelBytes = 384;
         }), {true, 16, 8, 24}},
        {"RGB with one bits value for all", with([](Spec& s) {
             // BitsPerSample keeps its single value 8 for three samples, and both readers apply it
             // to all three.
             s.set(277, Short, {3}).set(262, Short, {2}).set(279, Long, {384});
             s.pixelBytes = 384;
         }), {true, 16, 8, 24}},
        {"samples of unlike bits", with([](Spec& s) {
             s.set(277, Short, {3}).set(258, Short, {8, 16, 8}).set(262, Short, {2}).set(279, Long, {384});
             s.pixelBytes = 384;
         }), {}},
        {"fewer bits values than samples", with([](Spec& s) {
             s.set(277, Short, {3}).set(258, Short, {8, 8}).set(262, Short, {2}).set(279, Long, {384});
             s.pixelBytes = 384;
         }), {}},
        {"extra samples more than the samples", with([](Spec& s) { s.set(338, Short, {2, 2}); }), {}},
        {"16-bit grey with alpha", with([](Spec& s) {
             // Two 16-bit samples, the second marked as alpha by ExtraSamples (338); 512 = 16 × 8
             // × 4 bytes and 32 bits a pixel.
             s.set(277, Short, {2}).set(258, Short, {16, 16}).set(338, Short, {2}).set(279, Long, {512});
             s.pixelBytes = 512;
         }), {true, 16, 8, 32}},
        {"palette with its colours", with([](Spec& s) {
             s.set(258, Short, {4}).set(262, Short, {3}).set(279, Long, {64});
             // A 4-bit palette needs 3 × 2⁴ = 48 colour-map values; 64 = 16 × 8 / 2 bytes of
             // pixels.
             s.add(Field{320, Short, std::vector<uint64_t>(48, 0x8000)});
             s.pixelBytes = 64;
         }), {true, 16, 8, 4}},
        {"8-bit palette without colours (read as grey)", with([](Spec& s) { s.set(262, Short, {3}); }), grey},
        {"4-bit palette without colours", with([](Spec& s) {
             s.set(258, Short, {4}).set(262, Short, {3}).set(279, Long, {64});
             s.pixelBytes = 64;
         }), {}},
        {"palette whose colours come before its bits (ignored)", with([](Spec& s) {
             s.set(258, Short, {4}).set(262, Short, {3}).set(279, Long, {64});
             // The colour map is the first entry, ahead of the bits, and is expected to be refused
             // as if it were missing.
             s.fields.insert(s.fields.begin(), Field{320, Short, std::vector<uint64_t>(48, 0x8000)});
             s.pixelBytes = 64;
         }), {}},
        {"sample format 7", with([](Spec& s) { s.add(Field{339, Short, {7}}); }), {}},
        {"sample format as signed shorts", with([](Spec& s) { s.add(Field{339, SShort, {2}}); }), grey},
        {"bits per sample as a negative signed short", with([](Spec& s) { s.set(258, SShort, {0xFFF8}); }), {}},
        {"a tag written twice: the first counts", with([](Spec& s) { s.add(Field{256, Short, {99}}); }), grey},
        {"strip sizes cut off by the end of the file", with([](Spec& s) {
             // Eight strips of one row and 16 bytes each. Their sizes table is the last
             // out-of-line array, so chop = 4 removes its final Long.
             s.set(278, Short, {1}).set(273, Long, {16, 32, 48, 64, 80, 96, 112, 128}).set(279, Long, std::vector<uint64_t>(8, 16));
             s.chop = 4;
         }), {}},
        {"strip table shorter than its strips (padded)", with([](Spec& s) {
             // Two rows a strip makes four strips, yet only two offsets and sizes are given; both
             // readers still measure the picture.
             s.set(278, Short, {2}).set(273, Long, {16, 48}).set(279, Long, {32, 32});
         }), grey},
        {"no strip sizes for one strip", with([](Spec& s) { s.drop(279); }), grey},
        {"no strip sizes for four strips", with([](Spec& s) {
             s.set(278, Short, {2}).set(273, Long, {16, 48, 80, 112}).drop(279);
         }), {}},
        {"YCbCr with subsampling 3 x 1", with([](Spec& s) {
             s.set(277, Short, {3}).set(258, Short, {8, 8, 8}).set(262, Short, {6}).set(279, Long, {384});
             s.add(Field{530, Short, {3, 1}});
             s.pixelBytes = 384;
         }), {}},
        {"YCbCr with subsampling 2 x 2", with([](Spec& s) {
             // 192 = 128 luma bytes plus two chroma planes of 16 × 8 / 4 = 32 bytes each under 2 ×
             // 2 subsampling.
             s.set(277, Short, {3}).set(258, Short, {8, 8, 8}).set(262, Short, {6}).set(279, Long, {192});
             s.add(Field{530, Short, {2, 2}});
             s.pixelBytes = 192;
         }), {true, 16, 8, 24}},
        {"YCbCr of one sample", with([](Spec& s) { s.set(262, Short, {6}); }), {}},
        {"tiled", with([](Spec& s) {
             s.drop(278).drop(273).drop(279);
             // A single 16 × 16 tile of 256 bytes covers the 16 × 8 picture, and the strip tags
             // are all gone.
             s.add(Field{322, Short, {16}}).add(Field{323, Short, {16}}).add(Field{324, Long, {16}}).add(Field{325, Long, {256}});
             s.pixelBytes = 256;
         }), grey},
        {"tiles of length 0", with([](Spec& s) {
             s.drop(278).drop(273).drop(279);
             s.add(Field{322, Short, {16}}).add(Field{323, Short, {0}}).add(Field{324, Long, {16}}).add(Field{325, Long, {256}});
         }), {}},
        {"directory cut short", with([](Spec& s) { s.cutAt = 16 + 128 + 2 + 12 * 5; }), {}},
        {"zero bits per sample", with([](Spec& s) { s.set(258, Short, {0}); }), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(libtiff(c.file), c.expected) << "libtiff";
        EXPECT_EQ(ours(c.file), c.expected) << "ours";
    }

    // A directory of 4096 entries is read; one of 4097 is not a directory; nor is one of none.
    for (const auto& [entries, ok] : {std::pair{4096, true}, std::pair{4097, false}, std::pair{0, false}}) {
        Spec s = plainGrey();
        if (entries == 0)
            s.fields.clear();
        // Padding entries use tags from 40000 up in ascending order, each a single short, so only
        // the entry count differs between the cases.
        while (int(s.fields.size()) < entries)
            s.add(Field{uint16_t(40000 + s.fields.size()), Short, {1}});
        const QByteArray file = build(s);
        const Answer expected = ok ? grey : Answer{};
        EXPECT_EQ(libtiff(file), expected) << entries;
        EXPECT_EQ(ours(file), expected) << entries;
    }
}
