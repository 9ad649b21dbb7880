#include "Dialogs.h"

#include <QCoreApplication>

namespace vv::platform {

namespace {
MessageHandler& handler()
{
    static MessageHandler h;
    return h;
}
}

QString appTitle()
{
    return QStringLiteral("Vistrel-View");
}

void setMessageHandler(MessageHandler h)
{
    handler() = std::move(h);
}

QMessageBox::StandardButton messageBox(QWidget* parent, const MessageRequest& request)
{
    if (handler())
        return handler()(request);
    QMessageBox box(request.icon, request.title.isEmpty() ? appTitle() : request.title, request.text, request.buttons, parent);
    box.setTextFormat(Qt::PlainText); // names from outside are never rich text
    return QMessageBox::StandardButton(box.exec());
}

} // namespace vv::platform
