#include "Paths.h"

#include <QFileInfo>

#include <vector>

namespace vv {

namespace {

// The characters of the text: a surrogate pair counts as one, so a letter outside the basic plane
// is never split or cased by halves; a lone surrogate stays a character of its own, unchanged.
std::vector<char32_t> characters(const QString& text)
{
    std::vector<char32_t> out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            i += 2;
        } else {
            out.push_back(c.unicode());
            ++i;
        }
    }
    return out;
}

void appendCode(QString& out, char32_t code)
{
    if (QChar::requiresSurrogates(code)) {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    } else {
        out.append(QChar(char16_t(code)));
    }
}

// Unicode's one-character case mappings. The toolkit's per-character mapping leaves a letter
// unchanged where the full mapping is longer than one character; of those letters, these few
// have a one-character mapping of their own: "İ" lowers to "i", and the Greek small letters with
// ypogegrammeni rise to their capitals with prosgegrammeni.
char32_t simpleLower(char32_t c)
{
    return c == 0x0130 ? char32_t(0x0069) : QChar::toLower(c);
}

char32_t simpleUpper(char32_t c)
{
    if ((c >= 0x1F80 && c <= 0x1F87) || (c >= 0x1F90 && c <= 0x1F97) || (c >= 0x1FA0 && c <= 0x1FA7))
        return c + 8;
    if (c == 0x1FB3 || c == 0x1FC3 || c == 0x1FF3)
        return c + 9;
    return QChar::toUpper(c);
}

} // namespace

QString ProperCasePath(const QString& path)
{
    // Each character is cased on its own by its one-character mapping (a letter whose case form is
    // longer, such as "ß" or "İ", keeps or gets a one-character form), so the result has exactly the
    // name's characters and positions: casing the whole text at once would shift every later
    // position by the extra characters.
    const std::vector<char32_t> chars = characters(path);
    const size_t n = chars.size();
    if (n == 0)
        return QString();
    std::vector<char32_t> out(n);
    for (size_t k = 0; k < n; ++k)
        out[k] = simpleLower(chars[k]);
    const auto upper = [&](size_t k) { out[k] = simpleUpper(chars[k]); };
    upper(0);
    // Positions are 1-based in the rule; i runs from 2 to the length.
    for (size_t i = 2; i <= n; ++i) {
        const char32_t prev = out[i - 2];
        if (prev == U' ')
            upper(i - 1);
        if (out[i - 1] == U'.') {
            if (i + 1 <= n)
                upper(i);
            ++i; // the letter after the full stop is not looked at on its own
            continue;
        }
        if (prev == U'/' || prev == U'\\')
            upper(i - 1);
    }
    QString result;
    result.reserve(path.size());
    for (const char32_t code : out)
        appendCode(result, code);
    return result;
}

QString FileNameOnly(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return ProperCasePath(slash < 0 ? path : path.mid(slash + 1));
}

void SplitPath(const QString& path, QString& drive, QString& folder, QString& fileName)
{
    if (path.isEmpty())
        return;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    drive.clear();
    if (slash < 0) {
        folder.clear();
        fileName = path;
        return;
    }
    folder = path.left(slash + 1);
    fileName = path.mid(slash + 1);
}

QString ShortenPath(const QString& path, int maxLen)
{
    const int len = path.size();
    if (len <= maxLen)
        return path;
    const QString root = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : path.left(3);
    const int start = std::max(1, len - (maxLen - 6)); // 1-based
    const int at = path.indexOf(QLatin1Char('/'), start - 1);
    if (at < 0)
        return root + QStringLiteral("...");
    return root + QStringLiteral("...") + path.mid(at);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    return fi.isFile() && !fi.fileName().startsWith(QLatin1Char('.'));
}

} // namespace vv
