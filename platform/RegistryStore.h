#pragma once
// A small per-user registry of our own: keys such as "Control Panel\Desktop" under
// HKEY_CURRENT_USER holding named text values, kept in one INI-like file in the config folder.
//
//   [HKEY_CURRENT_USER\Control Panel\Desktop]
//   "TileWallpaper"="0"
//
// Key and value names compare without regard to case, as the registry does. Every set reads the
// file afresh and rewrites it through QSaveFile, so a failed write leaves the old file whole.
#include <QString>

namespace vv::platform {

// Root keys; only the current user's exists here.
enum class RegRoot { CurrentUser };

// Access asked for when opening a key (the values of KEY_QUERY_VALUE and KEY_SET_VALUE).
enum RegAccess : unsigned { KeyQueryValue = 0x1, KeySetValue = 0x2, KeyAllAccess = 0x3 };

// The file behind the current user's root: "registry.ini" in QStandardPaths::AppConfigLocation.
QString registryFilePath();

class RegistryKey {
public:
    RegistryKey() = default;

    // Opens root\subKey (components separated by backslashes) for the given access. A key needs
    // no creating: it exists once a value is set in it. Fails only on a malformed key path (empty,
    // an empty component, a control character) or an unknown access.
    bool open(RegRoot root, const QString& subKey, unsigned access, QString* error = nullptr);
    bool isOpen() const { return open_; }
    QString path() const { return path_; }

    // Sets a text value and writes the file at once. False (with the reason) when the key is not
    // open for writing, the name is empty or holds a line break, or the file cannot be read or
    // written.
    bool setString(const QString& name, const QString& value, QString* error = nullptr);

    // Reads a text value. False when the key is not open for reading, the value is missing or the
    // file cannot be read.
    bool queryString(const QString& name, QString* value, QString* error = nullptr) const;

    void close();

    // Tests point the store at a file of their own; an empty path returns to registryFilePath().
    static void setFileForTests(const QString& filePath);

private:
    QString path_;
    unsigned access_ = 0;
    bool open_ = false;
};

} // namespace vv::platform
