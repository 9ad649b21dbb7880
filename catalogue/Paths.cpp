#include "Paths.h"

#include "ProperCase.h"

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

} // namespace

QString ProperCasePath(const QString& path)
{
    // The statistics core holds the rule, so that its reports and this window's texts agree.
    std::vector<char32_t> chars = characters(path);
    stats::properCase(chars.data(), chars.size());
    QString result;
    result.reserve(path.size());
    for (const char32_t code : chars)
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
