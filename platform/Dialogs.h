#pragma once
// One seam for message boxes and input boxes, so tests can answer them.
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vv::platform {

// The application title used on message and input boxes.
QString appTitle();

struct MessageRequest {
    // Callers name only the first fields they need ({text, icon, buttons}); a constructor, where
    // an aggregate would warn of every field left out.
    MessageRequest(QString text = {}, QMessageBox::Icon icon = QMessageBox::NoIcon,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok, QString title = {})
        : text(std::move(text)), icon(icon), buttons(buttons), title(std::move(title))
    {
    }
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QString title; // empty: the application title
    // The window the box stands over, as messageBox chose it (handlers read it).
    QWidget* parent = nullptr;
};

// Shows a message box titled with its title or the application title; returns the button pressed. While a
// window kept on top of the others is up (the search progress, the full-screen show), the box
// stands over that window instead of the one asked for, so it is never hidden behind it.
QMessageBox::StandardButton messageBox(QWidget* parent, const MessageRequest& request);

// The window a message box asked for over `requested` stands over.
QWidget* messageBoxParent(QWidget* requested);

// The box messageBox shows for a request whose parent is already chosen: plain text, and at least
// as wide as the window manager's title bar needs for its title.
std::unique_ptr<QMessageBox> makeMessageBox(const MessageRequest& request);

// The width a title bar needs to show this title whole: the title in a bold face (as window
// managers draw it) beside the window's icon and its buttons.
int titleBarWidth(const QString& title);

// Places a top-level window at the centre of the available area of the screen it will show on.
void centreOnScreen(QWidget* window);

// Tests install a handler that answers instead of showing anything; nullptr restores the boxes.
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
void setMessageHandler(MessageHandler handler);

} // namespace vv::platform
