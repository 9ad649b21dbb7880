#include "Dialogs.h"

#include <QApplication>
#include <QScreen>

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

namespace {
bool keptOnTop(const QWidget* w)
{
    return w && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint) && w->windowType() != Qt::Popup
           && w->windowType() != Qt::ToolTip;
}
} // namespace

QWidget* messageBoxParent(QWidget* requested)
{
    if (requested && keptOnTop(requested->window()))
        return requested;
    // The active one of the windows kept on top, else any of them (there is seldom more than one).
    QWidget* top = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (keptOnTop(w) && (!top || w->isActiveWindow()))
            top = w;
    return top ? top : requested;
}

QMessageBox::StandardButton messageBox(QWidget* parent, const MessageRequest& request)
{
    MessageRequest asked = request;
    asked.parent = messageBoxParent(parent);
    if (handler())
        return handler()(asked);
    QMessageBox box(asked.icon, asked.title.isEmpty() ? appTitle() : asked.title, asked.text, asked.buttons, asked.parent);
    box.setTextFormat(Qt::PlainText); // names from outside are never rich text
    if (keptOnTop(asked.parent ? asked.parent->window() : nullptr))
        box.setWindowFlag(Qt::WindowStaysOnTopHint); // in the same layer as the window it stands over
    return QMessageBox::StandardButton(box.exec());
}

void centreOnScreen(QWidget* window)
{
    const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(s->availableGeometry().center());
    window->move(r.topLeft());
}

} // namespace vv::platform
