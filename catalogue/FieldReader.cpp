/*
 * Turns a text file's bytes into decoded lines and hands them out field by field, and reads
 * numbers from field text. The constructor decodes every line at once, then next() walks them with
 * line_ and pos_ as its cursor. numberAtStart yields a double that toInt16 and toInt32 round and
 * range-check. readFileBytes and saveFailedMessage serve the reading and the failed saving of
 * these files.
 */
#include "FieldReader.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>
#include <cstdlib>
#include <string>

namespace vv {

QString FieldReader::decodeLine(QByteArrayView bytes)
{
    // A fresh decoder per line: one bad line in an old code page does not turn the whole file
    // into Latin-1. The initial BOM is kept here and dropped by the caller for the first line only.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom
                                                    | QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // Any invalid sequence discards the UTF-8 result and the whole line is reread as Latin-1,
    // which maps every byte to one character and so cannot fail.
    if (utf8.hasError())
        return QString::fromLatin1(bytes.data(), bytes.size());
    return text;
}

QStringList FieldReader::decodeLines(QByteArrayView bytes)
{
    QStringList lines;
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.append(decodeLine(QByteArrayView(data + start, i - start)));
        // CR LF is one line end: skipping the LF keeps it from ending a second, empty line, so
        // "a\r\nb" gives "a" and "b".
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end becomes the last line; empty bytes give no lines at all.
    if (start < size)
        lines.append(decodeLine(QByteArrayView(data + start, size - start)));
    return lines;
}

FieldReader::FieldReader(const QByteArray& bytes)
    : lines_(decodeLines(bytes))
{
    // Only the first line can start with the byte-order mark, since decodeLines keeps it there.
    if (!lines_.isEmpty() && lines_.first().startsWith(QChar(0xFEFF)))
        lines_.first().remove(0, 1);
}

FieldReader::Field FieldReader::next()
{
    Field field;
    if (atEnd())
        return field;
    const QString& line = lines_.at(line_);
    const qsizetype len = line.size();
    // pos_ is where the previous field on this line stopped, just past its comma.
    qsizetype p = pos_;
    while (p < len && (line.at(p) == u' ' || line.at(p) == u'\t'))
        ++p;

    auto endLine = [this] {
        ++line_;
        pos_ = 0;
    };

    if (p < len && line.at(p) == u'"') {
        field.quoted = true;
        // Each quote is tried in turn as the closing one. For the line "a"b",x the quote before b
        // is followed by b, so it is kept and the field is a"b.
        for (qsizetype q = p + 1; q < len; ++q) {
            if (line.at(q) != u'"')
                continue;
            qsizetype after = q + 1;
            while (after < len && (line.at(after) == u' ' || line.at(after) == u'\t'))
                ++after;
            if (after == len) {
                field.text = line.mid(p + 1, q - p - 1);
                endLine();
                return field;
            }
            if (line.at(after) == u',') {
                field.text = line.mid(p + 1, q - p - 1);
                pos_ = after + 1;
                return field;
            }
        }
        // No closing quote on this line: the rest of the line is the value.
        field.closed = false;
        field.text = line.mid(p + 1);
        endLine();
        return field;
    }

    // A trailing comma leaves pos_ at the line end, so the next call returns one empty field and
    // moves to the next line.
    const qsizetype comma = line.indexOf(u',', p);
    if (comma < 0) {
        field.text = line.mid(p);
        endLine();
    } else {
        field.text = line.mid(p, comma - p);
        pos_ = comma + 1;
    }
    return field;
}

std::optional<double> numberAtStart(QStringView text)
{
    // Blanks do not end the number, wherever they stand.
    std::string s;
    s.reserve(size_t(std::min<qsizetype>(text.size(), 400)));
    for (QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // The first non-ASCII character ends the text that is read.
        if (c.unicode() > 127)
            break;
        s.push_back(char(c.unicode()));
        if (s.size() >= 400)
            break; // nothing longer can still be a number that fits
    }
    size_t i = 0;

    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const bool hex = s[1] == 'H' || s[1] == 'h';
        unsigned long long v = 0;
        for (i = 2; i < s.size(); ++i) {
            int d;
            const char c = s[i];
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            if (!hex && d > 7)
                break;
            v = v * (hex ? 16 : 8) + unsigned(d);
            // More than 32 bits cannot be held, so the whole reading fails rather than wrapping.
            if (v > 0xFFFFFFFFull)
                return std::nullopt;
        }
        // &HFFFF is 65535, which fits 16 bits and reads as -1, while &H10000 is 65536 and stays
        // 65536 as a 32-bit value. With no digits after &H the value is 0.
        if (v <= 0xFFFF)
            return double(std::int16_t(std::uint16_t(v)));
        return double(std::int32_t(std::uint32_t(v)));
    }

    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number.push_back(s[i++]);
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        number.push_back(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        number.push_back(s[i++]);
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            number.push_back(s[i++]);
            digits = true;
        }
    }
    // No digit on either side of the point, as in "-." or "abc", gives 0 rather than empty.
    if (!digits)
        return 0.0;
    // D is rewritten as e for strtod, so "2D3" reads 2000. An exponent mark without digits is
    // dropped, so "1.5e" reads 1.5.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.push_back(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            exponent.push_back(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    const double v = std::strtod(number.c_str(), nullptr);
    // An exponent too large, as in 1e999, makes strtod return infinity, so the result is empty.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {
std::optional<int> roundInto(std::optional<double> value, double lo, double hi)
{
    if (!value)
        return std::nullopt;
    const double r = std::nearbyint(*value); // the default rounding mode: halves to even
    // 32767.5 rounds to the even 32768, which is out of range for toInt16 and gives empty.
    if (!(r >= lo && r <= hi))
        return std::nullopt;
    return int(r);
}
}

std::optional<int> toInt16(std::optional<double> value)
{
    return roundInto(value, -32768.0, 32767.0);
}

std::optional<int> toInt32(std::optional<double> value)
{
    return roundInto(value, -2147483648.0, 2147483647.0);
}

std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    // Reading stops at maxBytes, so a longer file comes back cut short without an error.
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

QString saveFailedMessage(const QString& path, const QString& reason)
{
    QString text = QStringLiteral("The file %1 could not be saved.").arg(path);
    // With an empty reason the message only names the file.
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    return text;
}

} // namespace vv
