#pragma once
// Reading and writing the program's own text files (the settings file, the list files): the field
// reader both readers share, the number reading their values go through, and the message of a
// save that failed (the saving itself is AtomicFile's).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vv {

// Reads a text file field by field. Each line is decoded on its own: UTF-8 when it is valid
// UTF-8, Latin-1 otherwise, so a hand-edited file in an old code page still reads. Lines end in
// CR LF, LF or a lone CR.
//
// A field starts after any blanks. A field that begins with a double quote runs to the next
// double quote that is followed by a comma or the line end (blanks between are allowed); a quote
// followed by anything else belongs to the value, so a path holding a quote reads back whole.
// Without such a quote the field is the rest of its line and is marked not closed. Any other
// field runs to the next comma or the line end. An empty line gives one empty field. Fields
// never span lines.
class FieldReader {
public:
    struct Field {
        QString text;
        bool quoted = false;  // it began with a double quote
        bool closed = true;   // a quoted field found its closing quote on its line
    };

    explicit FieldReader(const QByteArray& bytes);

    bool atEnd() const { return line_ >= lines_.size(); }
    // The next field; an empty unquoted field at the end.
    Field next();

    // The decoding rule on its own: one line's bytes as UTF-8, or Latin-1 when they are not
    // valid UTF-8.
    static QString decodeLine(QByteArrayView bytes);
    // The lines of a text, each decoded by that rule: CR LF, LF or a lone CR end a line, and the
    // end of the text after a line end adds no line. A byte-order mark stays where it is.
    static QStringList decodeLines(QByteArrayView bytes);

private:
    QStringList lines_;
    qsizetype line_ = 0;
    qsizetype pos_ = 0;
};

// The number at the start of a text, as the old toolkit's value reading took it: blanks (space,
// tab, line breaks) are skipped wherever they stand, an optional sign, digits with an optional
// fraction and exponent (E or D), or &H hex / &O octal (4 digits or fewer read as a 16-bit
// value, so "&HFFFF" is -1). No number gives 0. Empty when the number does not fit a double.
std::optional<double> numberAtStart(QStringView text);
// The nearest 16-bit (32-bit) integer, halves to even; empty when out of range or not readable.
std::optional<int> toInt16(std::optional<double> value);
std::optional<int> toInt32(std::optional<double> value);

// Reads at most maxBytes of a file. Empty when it cannot be opened (reason says why).
std::optional<QByteArray> readFileBytes(const QString& path, qint64 maxBytes, QString* reason = nullptr);

// The message shown when a file could not be written: it names the file and the reason.
QString saveFailedMessage(const QString& path, const QString& reason);

} // namespace vv
