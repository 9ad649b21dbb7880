#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace vv::platform {

namespace {

QString& testFile()
{
    static QString path;
    return path;
}

QString storeFile()
{
    return testFile().isEmpty() ? registryFilePath() : testFile();
}

const QLatin1String kRootName("HKEY_CURRENT_USER");

struct Value {
    QString name;
    QString data;
};
struct Section {
    QString key;  // full path, root included
    QList<Value> values;
};

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasControlChar(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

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

// Missing file: an empty store. Lines we cannot parse are skipped (the file is ours alone).
bool load(const QString& file, QList<Section>* sections, QString* error)
{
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
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString key = line.mid(1, line.size() - 2);
            current = nullptr;
            for (Section& s : *sections)
                if (sameName(s.key, key))
                    current = &s;
            if (!current) {
                sections->append(Section{key, {}});
                current = &sections->last();
            }
            continue;
        }
        if (!current)
            continue;
        qsizetype pos = 0;
        QString name, data;
        if (!unquote(line, &pos, &name) || pos >= line.size() || line[pos] != QLatin1Char('='))
            continue;
        ++pos;
        if (!unquote(line, &pos, &data) || pos != line.size())
            continue;
        bool replaced = false;
        for (Value& v : current->values)
            if (sameName(v.name, name)) {
                v.data = data;
                replaced = true;
            }
        if (!replaced)
            current->values.append(Value{name, data});
    }
    return true;
}

bool save(const QString& file, const QList<Section>& sections, QString* error)
{
    QString text = QStringLiteral("; Vistrel-View per-user values\n");
    for (const Section& s : sections) {
        text += QLatin1String("\n[") + s.key + QLatin1String("]\n");
        for (const Value& v : s.values)
            text += quoted(v.name) + QLatin1Char('=') + quoted(v.data) + QLatin1Char('\n');
    }
    const QString dir = QFileInfo(file).absolutePath();
    QSaveFile out(file);
    if (!QDir().mkpath(dir) || !out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    out.write(text.toUtf8());
    if (!out.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    return true;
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

void RegistryKey::setFileForTests(const QString& filePath)
{
    testFile() = filePath;
}

bool RegistryKey::open(RegRoot root, const QString& subKey, unsigned access, QString* error)
{
    close();
    if (root != RegRoot::CurrentUser || access == 0 || (access & ~unsigned(KeyAllAccess))) {
        fail(error, QStringLiteral("Invalid registry root or access"));
        return false;
    }
    const QStringList parts = subKey.split(QLatin1Char('\\'));
    for (const QString& p : parts) {
        // A component must be a plain name: the file keeps one key per line.
        if (p.isEmpty() || p.size() > 255 || hasControlChar(p) || p.contains(QLatin1Char(']'))) {
            fail(error, QStringLiteral("Invalid registry key \"%1\"").arg(subKey));
            return false;
        }
    }
    path_ = kRootName + QLatin1Char('\\') + subKey;
    access_ = access;
    open_ = true;
    return true;
}

void RegistryKey::close()
{
    open_ = false;
    access_ = 0;
    path_.clear();
}

bool RegistryKey::setString(const QString& name, const QString& value, QString* error)
{
    if (!open_ || !(access_ & KeySetValue)) {
        fail(error, QStringLiteral("Registry key is not open for writing"));
        return false;
    }
    if (name.isEmpty() || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        fail(error, QStringLiteral("Invalid registry value name \"%1\"").arg(name));
        return false;
    }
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
            v.data = value;
            replaced = true;
        }
    if (!replaced)
        section->values.append(Value{name, value});
    return save(file, sections, error);
}

bool RegistryKey::queryString(const QString& name, QString* value, QString* error) const
{
    if (!open_ || !(access_ & KeyQueryValue)) {
        fail(error, QStringLiteral("Registry key is not open for reading"));
        return false;
    }
    QList<Section> sections;
    if (!load(storeFile(), &sections, error))
        return false;
    for (const Section& s : sections) {
        if (!sameName(s.key, path_))
            continue;
        for (const Value& v : s.values)
            if (sameName(v.name, name)) {
                if (value)
                    *value = v.data;
                return true;
            }
    }
    fail(error, QStringLiteral("No value \"%1\" in %2").arg(name, path_));
    return false;
}

} // namespace vv::platform
