#pragma once
// A small registry of our own: keys such as "Control Panel\Desktop" holding named values, kept in
// INI-like files.
//
//   [HKEY_CURRENT_USER\Control Panel\Desktop]
//   "TileWallpaper"="0"
//   "Count"=dword:0000001a
//   "Raw"=hex(3):01,ff,00
//
// A quoted value is text (type 1); "dword:" gives type 4 from eight hex digits; "hex:" gives type 3
// and "hex(N):" type N (hex) from comma-separated bytes, as exported registry files write them.
//
// HKEY_CURRENT_USER is one file in the user's config folder; every set reads it afresh and
// rewrites it through AtomicFile, so a failed write leaves the old file whole.
// HKEY_LOCAL_MACHINE is read-only: the "registry.ini" files of the system configuration folders
// (XDG_CONFIG_DIRS), the first that holds a value answering; nothing of the user's is read there.
//
// Key and value names compare without regard to case, as the registry does.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vv::platform {

// Root keys.
enum class RegRoot { CurrentUser, LocalMachine };

// Value types, numbered as the registry numbers them.
enum RegType : unsigned { RegNone = 0, RegSz = 1, RegExpandSz = 2, RegBinary = 3, RegDword = 4, RegMultiSz = 7 };

// Access asked for when opening a key (the values of KEY_QUERY_VALUE and KEY_SET_VALUE).
enum RegAccess : unsigned { KeyQueryValue = 0x1, KeySetValue = 0x2, KeyAllAccess = 0x3 };

// The file behind the current user's root: "registry.ini" in QStandardPaths::AppConfigLocation.
QString registryFilePath();
// The files behind the machine's root, in the order they are asked.
QStringList machineRegistryFilePaths();

class RegistryKey {
public:
    RegistryKey() = default;

    // Opens root\subKey (components separated by backslashes) for the given access. A key needs
    // no creating: it exists once a value is set in it. Fails only on a malformed key path (empty,
    // an empty component, a control character), an unknown access, or any access but reading on
    // the machine's root.
    bool open(RegRoot root, const QString& subKey, unsigned access, QString* error = nullptr);
    bool isOpen() const { return open_; }
    QString path() const { return path_; }

    // Sets a text value and writes the file at once. False (with the reason) when the key is not
    // open for writing, the name is empty or holds a line break, or the file cannot be read or
    // written.
    bool setString(const QString& name, const QString& value, QString* error = nullptr);

    // Reads a text value. False when the key is not open for reading, the value is missing or is
    // not text, or the file cannot be read.
    bool queryString(const QString& name, QString* value, QString* error = nullptr) const;

    // Reads a value of any type as the registry hands it over: its type and its bytes (a text
    // value's UTF-8 bytes end in one null byte). False when the key is not open for reading, the
    // value is missing or the file cannot be read.
    bool queryValue(const QString& name, unsigned* type, QByteArray* data, QString* error = nullptr) const;

    void close();

    // Tests point the store at a file of their own; an empty path returns to registryFilePath().
    static void setFileForTests(const QString& filePath);
    // The same for the machine's root; an empty list returns to machineRegistryFilePaths().
    static void setMachineFilesForTests(const QStringList& filePaths);

private:
    RegRoot root_ = RegRoot::CurrentUser;
    QString path_;
    unsigned access_ = 0;
    bool open_ = false;
};

} // namespace vv::platform
