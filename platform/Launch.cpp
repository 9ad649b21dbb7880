/*
 * Routes opening an address and starting a program to a test handler, or to Qt's desktop opener
 * and detached process start when no handler is set. Each handler is held in a function-local
 * static. An invalid address or an empty program name fails without any call.
 */
#include "Launch.h"

#include <QDesktopServices>
#include <QProcess>

namespace vv::platform {

namespace {
OpenHandler& openHandler()
{
    static OpenHandler h;
    return h;
}
StartHandler& startHandler()
{
    static StartHandler h;
    return h;
}
} // namespace

bool openUrl(const QUrl& url)
{
    if (openHandler())
        return openHandler()(url);
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (startHandler())
        return startHandler()(program, arguments);
    return !program.isEmpty() && QProcess::startDetached(program, arguments);
}

void setOpenHandler(OpenHandler handler)
{
    openHandler() = std::move(handler);
}

void setStartHandler(StartHandler handler)
{
    startHandler() = std::move(handler);
}

} // namespace vv::platform
