#include "InfoStyle.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <cmath>

namespace vv::info {

QPixmap infoArt(const QString& name)
{
    return QPixmap(QStringLiteral(":/splash/%1.png").arg(name));
}

QLabel* styledLabel(QWidget* parent, const QString& text, const QFont& font, QColor textColour, QColor background)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAutoFillBackground(background.isValid());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, textColour);
    if (background.isValid())
        pal.setColor(QPalette::Window, background);
    l->setPalette(pal);
    return l;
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

} // namespace vv::info
