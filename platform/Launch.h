#pragma once
// Two seams to the outside world, so tests can stand in for them: the desktop's opener (a web
// address, a mail link, a document) and the start of another program. Neither goes through a
// shell: the opener hands the address to the desktop, and a program starts with an argument list.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace vv::platform {

// Opens an address with the desktop's own handler for it. False when none took it.
bool openUrl(const QUrl& url);

// Starts a program detached, with its own window, without a shell. False when it did not start.
bool startProgram(const QString& program, const QStringList& arguments = {});

// Tests answer instead; nullptr restores the real ones.
using OpenHandler = std::function<bool(const QUrl&)>;
using StartHandler = std::function<bool(const QString& program, const QStringList& arguments)>;
void setOpenHandler(OpenHandler handler);
void setStartHandler(StartHandler handler);

} // namespace vv::platform
