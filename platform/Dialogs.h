#pragma once
// One seam for message boxes and input boxes, so tests can answer them.
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace vv::platform {

// The application title used on message and input boxes.
QString appTitle();

struct MessageRequest {
    MessageRequest(QString text = {}, QMessageBox::Icon icon = QMessageBox::NoIcon,
                   QMessageBox::StandardButtons buttons = QMessageBox::Ok, QString title = {})
        : text(std::move(text)), icon(icon), buttons(buttons), title(std::move(title))
    {
    }
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QString title; // empty: the application title
};

// Shows a message box titled with the application title; returns the button pressed.
QMessageBox::StandardButton messageBox(QWidget* parent, const MessageRequest& request);

// Tests install a handler that answers instead of showing anything; nullptr restores the boxes.
using MessageHandler = std::function<QMessageBox::StandardButton(const MessageRequest&)>;
void setMessageHandler(MessageHandler handler);

} // namespace vv::platform
