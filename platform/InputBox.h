#pragma once
// One seam for input boxes, so tests can answer them, and the numeric reading the old toolkit
// applied to what was typed.
#include <QString>
#include <functional>

class QWidget;

namespace vv::platform {

struct InputRequest {
    QString prompt;
    QString title;        // the application title when the caller gives none
    QString defaultText;
};

// Shows a one-line input box; returns the text typed, or "" when it was cancelled (the old
// toolkit did not tell the two apart either).
QString inputBox(QWidget* parent, const QString& prompt, const QString& title = QString(),
                 const QString& defaultText = QString());

// Tests install a handler that answers instead of showing anything; nullptr restores the box.
using InputHandler = std::function<QString(const InputRequest&)>;
void setInputHandler(InputHandler handler);

// The leading number of a text, read as the old toolkit's Val did: blanks, tabs and line feeds
// are ignored anywhere; an optional sign; decimal digits with one point and an exponent (E or D);
// or &H hex / &O (or & alone) octal, where up to four hex digits (six octal) make a 16-bit and up
// to eight (eleven) a 32-bit signed value. Reading stops at the first character that cannot
// continue the number; a text that does not start with one gives 0.
double leadingNumber(const QString& text);

// The nearest whole number, a half to the even neighbour.
double roundHalfToEven(double value);

} // namespace vv::platform
