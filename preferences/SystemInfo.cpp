/*
 * Reads values of the platform's machine-wide store as text and starts the system-information tool
 * from them. StartSysInfo asks first for the tool's path, then for a folder that should hold the
 * tool. GetKeyValue turns each raw answer into text through readValue, which supplies a desktop
 * program when neither place is set. When all of these fail, the user sees the unavailable
 * message.
 */
#include "SystemInfo.h"

#include "FieldReader.h"
#include "Paths.h"
#include "platform/Dialogs.h"
#include "platform/Launch.h"

#include <QDir>
#include <QStandardPaths>

namespace vv::info {

namespace {

constexpr qsizetype kValueBufferBytes = 1024;

bool queryStore(platform::RegRoot root, const QString& key, const QString& name, unsigned* type, QByteArray* data)
{
    platform::RegistryKey k;
    return k.open(root, key, platform::KeyQueryValue) && k.queryValue(name, type, data);
}

// The store's answer, with its one built-in value: the tool's path, where the store names no tool
// in either place (the first place was just asked).
bool readValue(platform::RegRoot root, const QString& key, const QString& name, unsigned* type, QByteArray* data)
{
    if (queryStore(root, key, name, type, data))
        return true;
    // The fallback applies only to the first place on the local-machine root, and only while the
    // second place has no value either, so a configured folder is still tried.
    if (root != platform::RegRoot::LocalMachine || key.compare(kSysInfoPathKey, Qt::CaseInsensitive) != 0
        || name.compare(kSysInfoPathValue, Qt::CaseInsensitive) != 0
        || queryStore(root, kSysInfoLocationKey, kSysInfoLocationValue, nullptr, nullptr))
        return false;
    // The path is handed back like a stored text value: UTF-8 ending in a null byte.
    const QString program = desktopSystemInfoProgram();
    if (program.isEmpty())
        return false;
    *type = platform::RegSz;
    *data = program.toUtf8() + '\0';
    return true;
}

} // namespace

QString desktopSystemInfoProgram()
{
    for (const char* name : {"hardinfo", "hardinfo2", "kinfocenter"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool GetKeyValue(platform::RegRoot KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    unsigned type = platform::RegNone;
    QByteArray data;
    // The size limit is checked on the raw data, its final null byte included.
    if (!readValue(KeyRoot, KeyName, SubKeyRef, &type, &data) || data.size() > kValueBufferBytes) {
        KeyVal.clear();
        return false;
    }
    QByteArray text = data;
    if (text.endsWith('\0'))
        text.chop(1);
    switch (type) {
    case platform::RegSz:
        KeyVal = FieldReader::decodeLine(text);
        break;
    case platform::RegDword: {
        quint32 n = 0;
        // This uses the raw data, not text, so a number whose top byte is zero is not cut short;
        // bytes come least significant first, so 01 02 00 00 gives 513.
        for (int i = std::min<int>(4, int(data.size())) - 1; i >= 0; --i)
            n = (n << 8) | uchar(data[i]);
        KeyVal = QString::number(n);
        break;
    }
    default:
        break; // other types: KeyVal keeps what it held
    }
    return true;
}

bool StartSysInfo(QWidget* parent)
{
    using platform::RegRoot;
    QString path;
    bool found = GetKeyValue(RegRoot::LocalMachine, kSysInfoPathKey, kSysInfoPathValue, path);
    if (!found && GetKeyValue(RegRoot::LocalMachine, kSysInfoLocationKey, kSysInfoLocationValue, path)) {
        // The folder from the second place is joined with the tool's name and tidied, so for
        // example doubled slashes collapse.
        const QString tool = QDir::cleanPath(path + QLatin1Char('/') + kSysInfoProgramName);
        if (FileExists(tool)) {
            path = tool;
            found = true;
        }
    }
    // A first value of another type reads as an empty path: the start fails like any other.
    if (found && !path.isEmpty() && platform::startProgram(path))
        return true;
    platform::messageBox(parent, {kSysInfoUnavailable, QMessageBox::NoIcon, QMessageBox::Ok});
    return false;
}

} // namespace vv::info
