#include "Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QScreen>
#include <QSpacerItem>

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

int titleBarWidth(const QString& title)
{
    // The window's icon and three buttons, with the frame's margins: about 120 pixels in the
    // common themes (the toolkit's own estimate, 50, lets a window manager cut a short box's title).
    constexpr int kIconAndButtons = 120;
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + kIconAndButtons;
}

std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest& request)
{
    auto box = std::make_unique<QMessageBox>(request.icon, request.title.isEmpty() ? appTitle() : request.title,
                                             request.text, request.buttons, request.parent);
    box->setTextFormat(Qt::PlainText); // names from outside are never rich text
    if (keptOnTop(request.parent ? request.parent->window() : nullptr))
        box->setWindowFlag(Qt::WindowStaysOnTopHint); // in the same layer as the window it stands over
    // The box sizes itself to its layout: a row as wide as the title bar needs keeps the title whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box->windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

QMessageBox::StandardButton messageBox(QWidget* parent, const MessageRequest& request)
{
    MessageRequest asked = request;
    asked.parent = messageBoxParent(parent);
    if (handler())
        return handler()(asked);
    return QMessageBox::StandardButton(makeMessageBox(asked)->exec());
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
