/*
 * Keeps registry-style values in a text file. Each key is a bracketed section holding its full
 * path with the root name, and each value is a quoted name, "=", then either quoted text or a
 * dword/hex form. Every write loads the whole per-user file, changes one value and saves it
 * atomically; every read loads its files afresh, so nothing is cached between calls. The
 * machine-wide root only reads a list of system files in order. Tests redirect the user file and
 * the machine list through function-local statics, which give way to the standard locations when
 * empty.
 */
#include "RegistryStore.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace vv::platform {

namespace {

QString& testFile()
{
    static QString path;
    return path;
}

QStringList& testMachineFiles()
{
    static QStringList paths;
    return paths;
}

QString storeFile()
{
    // An empty test path means the real per-user file in the application's config folder.
    return testFile().isEmpty() ? registryFilePath() : testFile();
}

QStringList machineFiles()
{
    return testMachineFiles().isEmpty() ? machineRegistryFilePaths() : testMachineFiles();
}

const QLatin1String kRootName("HKEY_CURRENT_USER");
const QLatin1String kMachineRootName("HKEY_LOCAL_MACHINE");

// A text value keeps its text in data with raw empty; a typed value keeps its bytes in raw. save
// and queryValue treat RegSz with an empty raw as text.
struct Value {
    QString name;
    QString data;          // a text value (type RegSz written as a quoted string)
    unsigned type = RegSz;
    QByteArray raw;        // the bytes of any other type
};
struct Section {
    QString key;  // full path, root included
    QList<Value> values;
};

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Rejects C0 control characters and DEL, so a key component cannot break a line of the file.
bool hasControlChar(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Escapes backslash, quote, line feed, carriage return, tab and NUL, so any text fits on one line;
// unquote reverses exactly these six. Example: a"b is written as "a\"b".
QString quoted(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case 0: out += QLatin1String("\\0"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted string starting at line[*pos] == '"'; leaves *pos after the closing quote.
bool unquote(const QString& line, qsizetype* pos, QString* out)
{
    // Fails when no closing quote comes before the end of the line or an unknown escape follows a
    // backslash; *pos moves only on success.
    qsizetype i = *pos;
    if (i >= line.size() || line[i] != QLatin1Char('"'))
        return false;
    ++i;
    out->clear();
    while (i < line.size()) {
        const QChar c = line[i++];
        if (c == QLatin1Char('"')) {
            *pos = i;
            return true;
        }
        if (c != QLatin1Char('\\')) {
            *out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the string is unterminated.
        if (i >= line.size())
            return false;
        switch (line[i++].unicode()) {
        case '\\': *out += QLatin1Char('\\'); break;
        case '"': *out += QLatin1Char('"'); break;
        case 'n': *out += QLatin1Char('\n'); break;
        case 'r': *out += QLatin1Char('\r'); break;
        case 't': *out += QLatin1Char('\t'); break;
        case '0': *out += QChar(0); break;
        default: return false;
        }
    }
    return false;
}

// A typed value after the "=": dword:XXXXXXXX, hex:.. or hex(N):.. with comma-separated bytes.
bool parseTyped(QStringView text, Value* value)
{
    // dword needs exactly eight hex digits, stored as four bytes lowest first. Example:
    // dword:00000102 gives the bytes 02 01 00 00.
    if (text.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QStringView digits = text.mid(6);
        bool ok = false;
        const uint n = digits.size() == 8 ? digits.toUInt(&ok, 16) : 0;
        if (!ok)
            return false;
        value->type = RegDword;
        value->raw = QByteArray(4, 0);
        for (int i = 0; i < 4; ++i)
            value->raw[i] = char((n >> (8 * i)) & 0xff);
        return true;
    }
    if (!text.startsWith(QLatin1String("hex"), Qt::CaseInsensitive))
        return false;
    text = text.mid(3);
    unsigned type = RegBinary;
    // hex(N) carries the type number in hex; a missing ")" or nothing between the brackets leaves
    // ok false and the line is refused.
    if (text.startsWith(QLatin1Char('('))) {
        const qsizetype close = text.indexOf(QLatin1Char(')'));
        bool ok = false;
        type = close > 1 ? text.mid(1, close - 1).toUInt(&ok, 16) : 0;
        if (!ok)
            return false;
        text = text.mid(close + 1);
    }
    if (!text.startsWith(QLatin1Char(':')))
        return false;
    text = text.mid(1);
    QByteArray bytes;
    // Nothing after the colon is a value with no bytes. Otherwise each comma-separated part must
    // be exactly two hex digits, so hex:1,2 is refused.
    if (!text.trimmed().isEmpty()) {
        for (QStringView part : text.split(QLatin1Char(','))) {
            bool ok = false;
            part = part.trimmed();
            const uint b = part.size() == 2 ? part.toUInt(&ok, 16) : 0;
            if (!ok)
                return false;
            bytes.append(char(b));
        }
    }
    value->type = type;
    value->raw = bytes;
    return true;
}

QString typedText(const Value& v)
{
    // Rebuilds the number from its four bytes, lowest first, and writes eight zero-padded hex
    // digits, the form parseTyped reads. A dword with another byte count falls through to the
    // hex(N) form.
    if (v.type == RegDword && v.raw.size() == 4) {
        uint n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | uchar(v.raw[i]);
        return QStringLiteral("dword:%1").arg(n, 8, 16, QLatin1Char('0'));
    }
    QStringList bytes;
    for (char b : v.raw)
        bytes << QStringLiteral("%1").arg(uchar(b), 2, 16, QLatin1Char('0'));
    // Type numbers are written in hex to match the hex(N) parsing; the plain hex: prefix is
    // reserved for RegBinary.
    const QString prefix = v.type == RegBinary ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    return prefix + bytes.join(QLatin1Char(','));
}

// Missing file: an empty store. Lines we cannot parse are skipped (the file is ours alone).
bool load(const QString& file, QList<Section>* sections, QString* error)
{
    // sections is emptied first, so a missing file yields an empty list and true.
    sections->clear();
    QFile f(file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(file), f.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // A header for a key already seen, in any case, continues that earlier section instead of
        // making a second one, which keeps the spelling first seen.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString key = line.mid(1, line.size() - 2);
            current = nullptr;
            for (Section& s : *sections)
                if (sameName(s.key, key))
                    current = &s;
            if (!current) {
                sections->append(Section{key, {}});
                // current points into sections, and sections grows only here, where current is set
                // right after.
                current = &sections->last();
            }
            continue;
        }
        // Value lines before the first header belong to no key and are dropped.
        if (!current)
            continue;
        qsizetype pos = 0;
        Value value;
        // A value line is a quoted name with "=" directly after its closing quote.
        if (!unquote(line, &pos, &value.name) || pos >= line.size() || line[pos] != QLatin1Char('='))
            continue;
        ++pos;
        if (pos < line.size() && line[pos] == QLatin1Char('"')) {
            // A quoted text must end the line; anything after its closing quote drops the whole
            // line.
            if (!unquote(line, &pos, &value.data) || pos != line.size())
                continue;
        } else if (!parseTyped(QStringView(line).mid(pos), &value)) {
            continue;
        }
        // A repeated name in one key takes the later line's value but keeps the name as first
        // spelled.
        bool replaced = false;
        for (Value& v : current->values)
            if (sameName(v.name, value.name)) {
                v = Value{v.name, value.data, value.type, value.raw};
                replaced = true;
            }
        if (!replaced)
            current->values.append(value);
    }
    return true;
}

// Writes the whole store afresh in a fixed form, creating its folder first. Comment lines and
// lines that load skipped are not carried over.
bool save(const QString& file, const QList<Section>& sections, QString* error)
{
    QString text = QStringLiteral("; Vistrel-View per-user values\n");
    for (const Section& s : sections) {
        text += QLatin1String("\n[") + s.key + QLatin1String("]\n");
        for (const Value& v : s.values)
            text += quoted(v.name) + QLatin1Char('=') + (v.type == RegSz && v.raw.isEmpty() ? quoted(v.data) : typedText(v))
                    + QLatin1Char('\n');
    }
    const QString dir = QFileInfo(file).absolutePath();
    QString why;
    if (!QDir().mkpath(dir))
        why = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(dir));
    else if (saveFileAtomically(file, text.toUtf8(), &why))
        return true;
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), why);
    return false;
}

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString registryFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/registry.ini");
}

// standardLocations lists the writable user folder first. Dropping it leaves the system folders in
// their search order, which queryValue walks first to last.
QStringList machineRegistryFilePaths()
{
    // The system configuration folders only: the user's own folder comes first in the list.
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QStringList files;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::AppConfigLocation))
        if (dir != user)
            files << dir + QStringLiteral("/registry.ini");
    return files;
}

void RegistryKey::setFileForTests(const QString& filePath)
{
    testFile() = filePath;
}

void RegistryKey::setMachineFilesForTests(const QStringList& filePaths)
{
    testMachineFiles() = filePaths;
}

bool RegistryKey::open(RegRoot root, const QString& subKey, unsigned access, QString* error)
{
    close();
    // access must be nonzero and use no bits outside KeyAllAccess.
    if (access == 0 || (access & ~unsigned(KeyAllAccess))) {
        fail(error, QStringLiteral("Invalid registry root or access"));
        return false;
    }
    // The machine root opens only for exactly KeyQueryValue; any other set of bits, even one that
    // includes it, is refused.
    if (root == RegRoot::LocalMachine && access != KeyQueryValue) {
        fail(error, QStringLiteral("The machine-wide registry is read-only"));
        return false;
    }
    // Example: Software\App splits into two components, each checked. A leading, trailing or
    // doubled backslash gives an empty component and fails.
    const QStringList parts = subKey.split(QLatin1Char('\\'));
    for (const QString& p : parts) {
        // A component must be a plain name: the file keeps one key per line.
        if (p.isEmpty() || p.size() > 255 || hasControlChar(p) || p.contains(QLatin1Char(']'))) {
            fail(error, QStringLiteral("Invalid registry key \"%1\"").arg(subKey));
            return false;
        }
    }
    root_ = root;
    // The path carries the root's name, as in HKEY_CURRENT_USER\Software\App, and is matched
    // against section headers ignoring case.
    path_ = (root == RegRoot::LocalMachine ? kMachineRootName : kRootName) + QLatin1Char('\\') + subKey;
    access_ = access;
    open_ = true;
    return true;
}

// open begins with close, so a failed open leaves the key closed.
void RegistryKey::close()
{
    open_ = false;
    access_ = 0;
    path_.clear();
}

bool RegistryKey::setString(const QString& name, const QString& value, QString* error)
{
    // Writing needs an open key with KeySetValue on the user root; the machine root is turned away
    // here as well.
    if (!open_ || !(access_ & KeySetValue) || root_ != RegRoot::CurrentUser) {
        fail(error, QStringLiteral("Registry key is not open for writing"));
        return false;
    }
    if (name.isEmpty() || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        fail(error, QStringLiteral("Invalid registry value name \"%1\"").arg(name));
        return false;
    }
    // Each write reloads the file, so values written in between through another key survive. A
    // load failure returns before anything is saved.
    const QString file = storeFile();
    QList<Section> sections;
    if (!load(file, &sections, error))
        return false;
    Section* section = nullptr;
    for (Section& s : sections)
        if (sameName(s.key, path_))
            section = &s;
    if (!section) {
        sections.append(Section{path_, {}});
        section = &sections.last();
    }
    bool replaced = false;
    for (Value& v : section->values)
        if (sameName(v.name, name)) {
            // Replacing clears raw and sets RegSz, so a value that was a dword or hex becomes
            // text.
            v = Value{v.name, value, RegSz, {}};
            replaced = true;
        }
    if (!replaced)
        section->values.append(Value{name, value, RegSz, {}});
    return save(file, sections, error);
}

// queryValue hands text over with one trailing NUL, which is dropped before decoding as UTF-8.
// RegExpandSz bytes are decoded the same way, and nothing in them is expanded.
bool RegistryKey::queryString(const QString& name, QString* value, QString* error) const
{
    unsigned type = RegNone;
    QByteArray data;
    if (!queryValue(name, &type, &data, error))
        return false;
    if (type != RegSz && type != RegExpandSz) {
        fail(error, QStringLiteral("Value \"%1\" in %2 is not text").arg(name, path_));
        return false;
    }
    if (data.endsWith('\0'))
        data.chop(1);
    if (value)
        *value = QString::fromUtf8(data);
    return true;
}

bool RegistryKey::queryValue(const QString& name, unsigned* type, QByteArray* data, QString* error) const
{
    if (!open_ || !(access_ & KeyQueryValue)) {
        fail(error, QStringLiteral("Registry key is not open for reading"));
        return false;
    }
    // The user root reads one file. The machine root reads each system file in order, and the
    // first one that holds the value answers.
    const QStringList files = root_ == RegRoot::LocalMachine ? machineFiles() : QStringList{storeFile()};
    for (const QString& file : files) {
        QList<Section> sections;
        // A missing file loads as empty and is simply passed over.
        if (!load(file, &sections, error)) {
            if (root_ == RegRoot::LocalMachine)
                continue; // an unreadable system file is passed over: the next may answer
            return false;
        }
        for (const Section& s : sections) {
            if (!sameName(s.key, path_))
                continue;
            for (const Value& v : s.values) {
                if (!sameName(v.name, name))
                    continue;
                if (type)
                    *type = v.type;
                if (data)
                    *data = v.type == RegSz && v.raw.isEmpty() ? v.data.toUtf8() + '\0' : v.raw;
                return true;
            }
        }
    }
    // This is also reached when every machine file was unreadable, and it then overwrites the last
    // load error.
    fail(error, QStringLiteral("No value \"%1\" in %2").arg(name, path_));
    return false;
}

} // namespace vv::platform
