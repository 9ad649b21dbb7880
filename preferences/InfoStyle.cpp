/*
 * Loads the splash and about artwork from the resource files and builds plain-text labels in a
 * given font and colours for the information windows.
 */
#include "InfoStyle.h"

#include <QLabel>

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
    // With an invalid background the label paints none, so its parent shows through.
    l->setAutoFillBackground(background.isValid());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, textColour);
    if (background.isValid())
        pal.setColor(QPalette::Window, background);
    l->setPalette(pal);
    return l;
}

} // namespace vv::info
