#pragma once
// The about box's system-information command: the tool is looked up in the read-only
// machine-wide store, in two places, and started without a shell.
//
//   1. key "SOFTWARE\Shared Tools\SystemInfo", value "PATH": the tool's full path;
//   2. key "SOFTWARE\Shared Tools Location", value "SystemInfo": a folder holding a tool named
//      "hardinfo".
//
// A machine whose store names no tool in either place answers the first place with the desktop's
// own system-information program found on the PATH (hardinfo first), as an installed system
// holds that value from the start.
#include "platform/RegistryStore.h"

#include <QString>

class QWidget;

namespace vv::info {

inline const QString kSysInfoPathKey = QStringLiteral("SOFTWARE\\Shared Tools\\SystemInfo");
inline const QString kSysInfoPathValue = QStringLiteral("PATH");
inline const QString kSysInfoLocationKey = QStringLiteral("SOFTWARE\\Shared Tools Location");
inline const QString kSysInfoLocationValue = QStringLiteral("SystemInfo");
inline const QString kSysInfoProgramName = QStringLiteral("hardinfo");

inline const QString kSysInfoUnavailable = QStringLiteral("System Information Is Unavailable At This Time");

// Reads one value of the store as text. True when it was read: a text value gives its text (a
// final null byte dropped), a 32-bit number its decimal text; any other type leaves KeyVal as it
// was. A missing key or value, or data longer than 1024 bytes, gives false and an empty KeyVal.
bool GetKeyValue(platform::RegRoot KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

// Finds the tool and starts it (platform::startProgram); otherwise shows the message
// kSysInfoUnavailable over parent. True when the tool started.
bool StartSysInfo(QWidget* parent);

// The desktop's own system-information program on the PATH (hardinfo first); empty when none.
QString desktopSystemInfoProgram();

} // namespace vv::info
