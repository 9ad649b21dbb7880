// vv-bench stats without the toolkit: the statistics scan of the statistics core alone (every file
// measured from its header, counted by type, size class and colour class, both reports written
// into the program folder entry by entry), so the process starts with the C library only. Its
// lines are those of vv-bench stats-window (stats.cpp), the scan as the window runs it, but for
// the window's grid, which this scan has not.
//
//   vv-bench stats FILE...   or   vv-bench stats FOLDER   (its files, sorted by name)
#include "EngineMeasure.h"
#include "ProgramFolder.h"
#include "ReportOutput.h"
#include "ScanCore.h"
#include "measure/MeasureMany.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

namespace {

using vv::stats::ScanFacts;

double nowMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The order the toolkit sorts names in: by UTF-16 code units, where the characters from U+E000 to
// U+FFFF come after those beyond U+FFFF (which UTF-8's byte order puts last).
bool beforeAsText(const std::string& a, const std::string& b)
{
    const auto key = [](const std::string& s, std::size_t& i) -> unsigned long {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned long code = len == 1 ? c : (c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07));
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += len;
        return code >= 0xE000 && code <= 0xFFFF ? code + 0x200000 : code;
    };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned long x = key(a, i), y = key(b, j);
        if (x != y)
            return x < y;
    }
    return i >= a.size() && j < b.size();
}

// The files as given, each as the toolkit decodes a name: bytes that are not UTF-8 become U+FFFD
// (one per bad byte), so the texts, the reports and the files opened are those of the window's
// scan. A single folder stands for its files (regular, links followed, names not hidden), sorted
// by name; only then is an argument looked at, so the list costs no file-system call per entry.
std::vector<std::string> collect(int argc, char** argv)
{
    std::vector<std::string> files;
    files.reserve(std::size_t(argc));
    for (int i = 2; i < argc; ++i)
        files.push_back(vv::stats::validUtf8(argv[i]));
    struct stat st {};
    if (files.size() != 1 || ::stat(files[0].c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return files;
    std::string folder = files[0];
    files.clear();
    if (folder.back() != '/')
        folder += '/';
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            std::string path = folder + vv::stats::validUtf8(e->d_name);
            if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.push_back(std::move(path));
        }
        ::closedir(dir);
    }
    std::sort(files.begin(), files.end(), beforeAsText);
    return files;
}

// The separator between thousands of the user's numeric locale (LC_ALL, LC_NUMERIC, LANG); ","
// where it has none (C, POSIX) or cannot be loaded.
std::string groupSeparator()
{
    std::string separator;
    if (locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", locale_t(0))) {
        if (const char* s = ::nl_langinfo_l(THOUSEP, locale))
            separator = s;
        ::freelocale(locale);
    }
    return separator.empty() ? std::string(",") : separator;
}

// One entry's file through the session; GEM and WMF files that need the engine's players are
// measured by vv-bench-engine (EngineMeasure.h).
ScanFacts probe(const std::string& path, const vv::stats::ScanOptions& options, vv::measure::MeasureSession& session)
{
    bench::clearMark();
    ScanFacts facts = vv::stats::probeEntry(path, options, session);
    if (options.countDepths && facts.bitsPerPixel == 0 && bench::markedForEngine()) {
        const bench::Result line = bench::engineLine(path);
        int w = 0, h = 0, bpp = 0;
        if (line.ok && std::sscanf(line.text.c_str(), "%dx%d %dbpp", &w, &h, &bpp) == 3)
            facts.width = w, facts.height = h, facts.bitsPerPixel = bpp;
    }
    return facts;
}

void printRow(const char* title, const char* const* captions, const int* counts, int n)
{
    std::printf("%s", title);
    for (int i = 0; i < n; ++i)
        std::printf("%s %s=%d", i ? "," : "", captions[i], counts[i]);
    std::printf("\n");
}

long long fileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : 0;
}

} // namespace

// argv[1] is "stats".
int vvBenchStatsMain(int argc, char** argv)
{
    const double start = nowMs();
    if (argc < 3) {
        std::fputs("usage: vv-bench stats FILE... | vv-bench stats FOLDER\n", stderr);
        return 2;
    }
    std::vector<std::string> files = collect(argc, argv);
    const long long count = (long long)files.size();
    constexpr long long kDisplayListLimit = 32767; // the catalogue's kMaxListEntries
    if (count > kDisplayListLimit)
        std::fprintf(stderr, "vv-bench stats: %lld files; a display list holds %d\n", count, int(kDisplayListLimit));

    bench::markFilesForEngine();
    vv::measure::MeasureSession session;
    vv::stats::ScanCore::Setup setup;
    setup.entries = std::move(files);
    setup.groupSeparator = groupSeparator();
    setup.reportBytes = true;
    setup.probe = [&session, options = setup.options](int, const std::string& path) {
        return probe(path, options, session);
    };
    vv::stats::ScanCore scan(std::move(setup));
    // Each entry's records go to both files before the next entry, as in the window: a crash
    // keeps every entry done.
    vv::stats::ReportOutput reports(vv::stats::programFolderPath());

    double t = nowMs();
    int unmeasured = 0;
    reports.prepare();
    vv::stats::ReportBytes bytes;
    while (!scan.atEnd()) {
        if (scan.next(&bytes).depthText.empty())
            ++unmeasured;
        reports.add(std::move(bytes.text), std::move(bytes.html));
    }
    const double scanMs = nowMs() - t;
    t = nowMs();
    scan.stopReading();
    reports.finish();
    const double finishMs = nowMs() - t;

    const vv::stats::ScanCounts& c = scan.counts();
    std::vector<std::string> names;
    for (int k = 1; k <= vv::stats::kScanFileTypes; ++k)
        names.push_back(vv::stats::scanFileTypeExtension(k) + 1);
    std::vector<const char*> typeNames;
    for (const std::string& n : names)
        typeNames.push_back(n.c_str());
    printRow("types:", typeNames.data(), c.types.data() + 1, vv::stats::kScanFileTypes);
    printRow("sizes:", vv::stats::kSizeCaptions.data(), c.sizes.data(), vv::stats::kSizeClasses);
    printRow("colours:", vv::stats::kColourCaptions.data(), c.colours.data(), vv::stats::kColourClasses);
    std::printf("totals: types %d, sizes %d, colours %d, %lld bytes\n", c.typeTotal(), c.sizeTotal(), c.colourTotal(),
                c.totalSize);
    for (const std::string& path : {reports.textPath(), reports.htmlPath()})
        std::printf("report %s: %lld bytes\n", path.c_str(), fileSize(path));
    for (const auto& f : reports.failures())
        std::printf("report %s not written: %s\n", f.path.c_str(), f.reason.c_str());
    std::printf("scan %.1f ms, reports finished %.1f ms\n", scanMs, finishMs);
    std::printf("total\t%lld files, %d failed, %lld ms\n", count, unmeasured,
                (long long)(nowMs() - start));
    std::fflush(stdout);
    std::_Exit(reports.failures().empty() ? 0 : 1);
}
