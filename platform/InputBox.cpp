#include "InputBox.h"

#include "Dialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cfenv>

namespace vv::platform {

namespace {
InputHandler& handler()
{
    static InputHandler h;
    return h;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return v < base ? v : -1;
}

// &H / &O numbers keep the toolkit's integer types: a value that fits in 16 bits is a signed
// 16-bit one (&HFFFF is -1), one that fits in 32 bits a signed 32-bit one.
double radixNumber(const QString& s, int pos, int base)
{
    double value = 0;
    bool any = false;
    for (; pos < s.size(); ++pos) {
        const int d = digitValue(s.at(pos), base);
        if (d < 0)
            break;
        value = value * base + d;
        any = true;
    }
    if (!any)
        return 0;
    if (value <= 0xFFFF)
        return double(qint16(quint16(value)));
    if (value <= 0xFFFFFFFFu)
        return double(qint32(quint32(value)));
    return value; // larger than the toolkit's types: kept as it is, callers reject it
}
} // namespace

void setInputHandler(InputHandler h)
{
    handler() = std::move(h);
}

QString inputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText)
{
    const InputRequest request{prompt, title.isEmpty() ? appTitle() : title, defaultText};
    if (handler())
        return handler()(request);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, request.title, request.prompt, QLineEdit::Normal,
                                               request.defaultText, &ok);
    return ok ? text : QString();
}

double leadingNumber(const QString& text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c))
            s += c;
    if (s.isEmpty())
        return 0;

    if (s.at(0) == QLatin1Char('&')) {
        if (s.size() > 1 && (s.at(1) == QLatin1Char('H') || s.at(1) == QLatin1Char('h')))
            return radixNumber(s, 2, 16);
        if (s.size() > 1 && (s.at(1) == QLatin1Char('O') || s.at(1) == QLatin1Char('o')))
            return radixNumber(s, 2, 8);
        return radixNumber(s, 1, 8);
    }

    // Sign, digits, one point, digits, then an exponent only when digits follow it.
    QByteArray number;
    int i = 0;
    if (s.at(0) == QLatin1Char('-') || s.at(0) == QLatin1Char('+')) {
        if (s.at(0) == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    bool digits = false;
    while (i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128) {
        number += char(s.at(i++).unicode());
        digits = true;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        number += '.';
        ++i;
        while (i < s.size() && s.at(i).unicode() >= '0' && s.at(i).unicode() <= '9') {
            number += char(s.at(i++).unicode());
            digits = true;
        }
    }
    if (!digits)
        return 0;
    if (i < s.size() && QStringLiteral("EeDd").contains(s.at(i))) {
        int j = i + 1;
        QByteArray exponent = "e";
        if (j < s.size() && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+')))
            exponent += char(s.at(j++).unicode());
        bool expDigits = false;
        while (j < s.size() && s.at(j).unicode() >= '0' && s.at(j).unicode() <= '9') {
            exponent += char(s.at(j++).unicode());
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    // from_chars reads the C form whatever the locale: the point is always the decimal sign.
    double value = 0;
    const auto [end, ec] = std::from_chars(number.constData(), number.constData() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too large: as large as a number gets, so that a caller's range check rejects it;
        // too small: zero.
        const bool tiny = number.contains("e-");
        value = tiny ? 0.0 : (number.startsWith('-') ? -DBL_MAX : DBL_MAX);
    } else if (ec != std::errc()) {
        value = 0;
    }
    return value;
}

double roundHalfToEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(old);
    return r;
}

} // namespace vv::platform
