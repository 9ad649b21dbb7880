#include "ProperCase.h"

#include <algorithm>
#include <vector>

namespace vv::stats {

namespace {

struct CaseRun {
    char32_t first;
    char32_t last;
    int delta;
    int step;
};

#include "CaseTables.inc"

template <std::size_t N>
char32_t mapped(const CaseRun (&runs)[N], char32_t c)
{
    const CaseRun* end = runs + N;
    const CaseRun* r = std::upper_bound(runs, end, c, [](char32_t v, const CaseRun& run) { return v < run.first; });
    if (r == runs)
        return c;
    --r;
    if (c > r->last || (c - r->first) % char32_t(r->step) != 0)
        return c;
    return char32_t(int(c) + r->delta);
}

} // namespace

char32_t tableUpper(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    return mapped(kUpperRuns, c);
}

char32_t tableLower(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return mapped(kLowerRuns, c);
}

// The toolkit's per-character mapping leaves a letter unchanged where the full mapping is longer
// than one character; of those letters, these few have a one-character mapping of their own: "İ"
// lowers to "i", and the Greek small letters with ypogegrammeni rise to their capitals with
// prosgegrammeni.
char32_t simpleLower(char32_t c)
{
    return c == 0x0130 ? char32_t(0x0069) : tableLower(c);
}

char32_t simpleUpper(char32_t c)
{
    if ((c >= 0x1F80 && c <= 0x1F87) || (c >= 0x1F90 && c <= 0x1F97) || (c >= 0x1FA0 && c <= 0x1FA7))
        return c + 8;
    if (c == 0x1FB3 || c == 0x1FC3 || c == 0x1FF3)
        return c + 9;
    return tableUpper(c);
}

namespace {

// The rule over characters lowered already and cased as it goes: upper(k) puts the upper case of
// the k-th (0-based) in place.
template <typename Char, typename Upper>
void applyRule(const Char* cased, std::size_t n, Upper upper)
{
    upper(0);
    // Positions are 1-based in the rule; i runs from 2 to the length.
    for (std::size_t i = 2; i <= n; ++i) {
        const Char prev = cased[i - 2];
        if (prev == Char(' '))
            upper(i - 1);
        if (cased[i - 1] == Char('.')) {
            if (i + 1 <= n)
                upper(i);
            ++i; // the letter after the full stop is not looked at on its own
            continue;
        }
        if (prev == Char('/') || prev == Char('\\'))
            upper(i - 1);
    }
}

} // namespace

void properCase(char32_t* chars, std::size_t n)
{
    if (n == 0)
        return;
    // The rule looks at the lowered text and cases from the original characters.
    std::vector<char32_t> in(chars, chars + n);
    for (std::size_t k = 0; k < n; ++k)
        chars[k] = simpleLower(in[k]);
    applyRule(chars, n, [&](std::size_t k) { chars[k] = simpleUpper(in[k]); });
}

std::string properCasePath(std::string_view path)
{
    std::string out;
    properCasePath(path, out);
    return out;
}

void properCasePath(std::string_view path, std::string& out)
{
    out.clear();
    // Most names are ASCII: cased in place, where the upper case of a lowered letter is its own.
    if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.assign(path);
        for (char& c : out)
            c = char(tableLower(static_cast<unsigned char>(c)));
        if (!out.empty())
            applyRule(out.data(), out.size(), [&](std::size_t k) { out[k] = char(tableUpper(static_cast<unsigned char>(out[k]))); });
        return;
    }
    std::vector<char32_t> chars;
    chars.reserve(path.size());
    const auto* p = reinterpret_cast<const unsigned char*>(path.data());
    for (std::size_t i = 0; i < path.size();) {
        const unsigned char b = p[i];
        const std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t c = len == 1 ? b : char32_t(b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07));
        for (std::size_t k = 1; k < len && i + k < path.size(); ++k)
            c = (c << 6) | (p[i + k] & 0x3F);
        chars.push_back(c);
        i += len;
    }
    properCase(chars.data(), chars.size());
    out.reserve(path.size());
    for (const char32_t c : chars) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

} // namespace vv::stats
