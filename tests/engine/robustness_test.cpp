// Every committed fixture, cut short at many points and with a few bytes changed, must either fail
// cleanly (nothing shown, nothing measured) or decode to exactly the stored size it reports and
// measure agrees. Inputs that once crashed a decoder (fixtures/crashes/) get the same treatment.
//
// VV_ROBUSTNESS_LEVEL=light runs fewer variants per file (the sanitizer tree sets it).

#include "Decode.h"
#include "Fixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <thread>

using namespace vv;

namespace {

bool lightLevel()
{
    return qgetenv("VV_ROBUSTNESS_LEVEL") == "light";
}

struct Variant {
    QByteArray bytes;
    QString what;
};

// Cut points from the very start (no header), through the header, to one byte short.
std::vector<Variant> truncations(const QByteArray& data)
{
    const qsizetype n = data.size();
    std::vector<qsizetype> cuts = lightLevel()
        ? std::vector<qsizetype>{0, 1, 8, 32, n / 2, n - 1}
        : std::vector<qsizetype>{0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, n / 4, n / 2, n * 3 / 4, n - 1};
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<Variant> out;
    for (qsizetype cut : cuts)
        if (cut >= 0 && cut < n)
            out.push_back({data.left(cut), QStringLiteral("cut at %1 of %2").arg(cut).arg(n)});
    return out;
}

// FNV-1a, so every file gets its own fixed stream of changes whatever the process's hash seed.
uint32_t seedFor(const QString& name)
{
    uint32_t h = 2166136261u;
    for (char c : name.toUtf8()) {
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

// A handful of bytes changed per variant, half of them in the first 128 bytes where the headers
// are; a quarter of the changes write the values that break size arithmetic (0, 0x7F, 0x80, 0xFF).
std::vector<Variant> corruptions(const QByteArray& data, const QString& name)
{
    std::vector<Variant> out;
    if (data.isEmpty())
        return out;
    std::mt19937 rng(seedFor(name));
    const int count = lightLevel() ? 2 : 6;
    const uint32_t head = uint32_t(std::min<qsizetype>(data.size(), 128));
    for (int v = 0; v < count; ++v) {
        QByteArray bytes = data;
        const int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f) {
            const uint32_t pos = (rng() & 1) ? rng() % head : rng() % uint32_t(bytes.size());
            static const char kEdges[] = {'\x00', '\x7f', '\x80', '\xff'};
            if (rng() % 4 == 0)
                bytes[pos] = kEdges[rng() % 4];
            else
                bytes[pos] = char(uint8_t(bytes[pos]) ^ uint8_t(1 + rng() % 255));
        }
        out.push_back({bytes, QStringLiteral("corrupted #%1 (%2 bytes changed)").arg(v).arg(flips)});
    }
    return out;
}

// Ends the process with the culprit's name when one variant takes far too long: a decoder that
// loops forever would otherwise only show up as a test timeout with no clue which input did it.
class Watchdog {
public:
    Watchdog()
        : thread_([this] { run(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void arm(const std::string& what)
    {
        std::lock_guard lock(mutex_);
        what_ = what;
        since_ = std::chrono::steady_clock::now();
        armed_ = true;
    }
    void disarm()
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void run()
    {
        using namespace std::chrono_literals;
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, 1s);
            if (armed_ && std::chrono::steady_clock::now() - since_ > 120s) {
                std::fprintf(stderr, "hang: %s took over 120 s\n", what_.c_str());
                std::abort();
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string what_;
    std::chrono::steady_clock::time_point since_;
    bool armed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

bool sameInfo(const ImageInfo& a, const ImageInfo& b)
{
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel;
}

// Writes one variant under the original's suffix (the suffix is the codecs' hint) and checks the
// engine's promises on it.
void checkVariant(const QTemporaryDir& dir, int index, const QString& suffix, const Variant& v,
                  const QString& origin, Watchdog& watchdog)
{
    const QString path = dir.filePath(suffix.isEmpty() ? QStringLiteral("v%1").arg(index)
                                                       : QStringLiteral("v%1.%2").arg(index).arg(suffix));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(v.bytes), v.bytes.size());
    }
    const std::string label = (origin + QStringLiteral(", ") + v.what).toStdString();
    watchdog.arm(label);
    QString error;
    const ImageInfo measured = measureFile(path, &error);
    const Decoded decoded = decodeFile(path, {}, &error);
    // PNG files asked for small are read row by row, by a reader of their own.
    Decoded reduced;
    if (suffix == QLatin1String("png")) {
        clearDecodeCache();
        DecodeRequest small;
        small.cover = QSize(7, 5);
        small.fullUpTo = 0;
        reduced = decodeFile(path, small, &error);
    }
    watchdog.disarm();
    clearDecodeCache();
    QFile::remove(path);

    if (!reduced.image.isNull()) {
        EXPECT_TRUE(sameInfo(reduced.info, decoded.info)) << label << ": the reduced decode reports another size";
        EXPECT_LE(reduced.image.width(), std::max(7, reduced.info.width)) << label;
        EXPECT_LE(reduced.image.height(), reduced.info.height) << label;
    }

    if (!measured.isValid()) {
        EXPECT_TRUE(sameInfo(measured, ImageInfo{})) << label << ": a failed measure left a size";
    }
    if (decoded.image.isNull()) {
        EXPECT_TRUE(sameInfo(decoded.info, ImageInfo{})) << label << ": a failed decode left a size";
        return;
    }
    EXPECT_TRUE(decoded.info.isValid()) << label;
    EXPECT_EQ(decoded.image.size(), QSize(decoded.info.width, decoded.info.height))
        << label << ": decoded picture differs from its stored size";
    if (measured.isValid()) {
        EXPECT_TRUE(sameInfo(measured, decoded.info))
            << label << ": measure says " << measured.width << "x" << measured.height << "x"
            << measured.bitsPerPixel << ", decode " << decoded.info.width << "x" << decoded.info.height << "x"
            << decoded.info.bitsPerPixel;
    }
}

// The original file first (its own promises hold too), then, unless told otherwise, its variants.
void checkFile(const QString& file, const QString& origin, Watchdog& watchdog, bool withVariants = true)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    const QByteArray data = f.readAll();
    const QString suffix = QFileInfo(file).suffix();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<Variant> variants{{data, QStringLiteral("as committed")}};
    if (withVariants) {
        for (auto& v : truncations(data))
            variants.push_back(std::move(v));
        for (auto& v : corruptions(data, origin))
            variants.push_back(std::move(v));
    }
    int index = 0;
    for (const Variant& v : variants)
        checkVariant(dir, index++, suffix, v, origin, watchdog);
}

// Scripts and notes beside the pictures are not pictures.
bool isPictureFile(const QFileInfo& fi)
{
    static const QStringList kNotPictures = {"txt", "md", "py", "sh", "json", "csv", "ini", "cfg", "lst"};
    return fi.isFile() && !kNotPictures.contains(fi.suffix().toLower());
}

const QString kCrashes = QStringLiteral("crashes");
const QString kTopLevel = QStringLiteral("top");

// One test per type folder (so CTest can run them side by side), found when the tests are listed.
std::vector<std::string> fixtureFolders()
{
    std::vector<std::string> out;
    QDir root(fixturePath(QString()));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (name != kCrashes)
            out.push_back(name.toStdString());
    if (!root.entryList(QDir::Files).isEmpty())
        out.push_back(kTopLevel.toStdString());
    return out;
}

QStringList picturesIn(const QString& folder, bool recursive)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString file = it.next();
        if (isPictureFile(QFileInfo(file)))
            files << file;
    }
    files.sort();
    return files;
}

class Robustness : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(Robustness, TruncatedAndCorruptedFixturesFailCleanly)
{
    const QString name = QString::fromStdString(GetParam());
    const bool top = name == kTopLevel;
    const QString folder = top ? fixturePath(QString()) : fixturePath(name);
    const QStringList files = picturesIn(folder, !top);
    Watchdog watchdog;
    for (const QString& file : files)
        checkFile(file, QDir(fixturePath(QString())).relativeFilePath(file), watchdog);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Robustness);
INSTANTIATE_TEST_SUITE_P(Fixtures, Robustness, ::testing::ValuesIn(fixtureFolders()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string s = info.param;
                             for (char& c : s)
                                 if (!std::isalnum(uint8_t(c)))
                                     c = '_';
                             return s;
                         });

// Inputs that once crashed a decoder or broke its promises, named <type>-<hash>.<suffix>; found by
// fuzzing. Each is replayed as it is: several declare huge canvases, and their variants would only
// repeat that cost.
TEST(RobustnessCrashes, FormerCrashesFailCleanly)
{
    const QStringList files = picturesIn(fixturePath(kCrashes), true);
    Watchdog watchdog;
    for (const QString& file : files)
        checkFile(file, QDir(fixturePath(QString())).relativeFilePath(file), watchdog, false);
}
