#pragma once
// A status bar of fixed-width text panels, numbered from 1 as the viewers refer to them.
#include <QList>
#include <QWidget>

class QLabel;

namespace vv {

class PanelBar : public QWidget {
    Q_OBJECT
public:
    // One panel per width, in pixels (a panel grows to show its whole text); texts are plain text.
    explicit PanelBar(const QList<int>& widths, QWidget* parent = nullptr);
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    void setPanelToolTip(int panel, const QString& tip);
    QLabel* panel(int panel) const;
    QSize sizeHint() const override;

private:
    QList<QLabel*> panels_;
};

} // namespace vv
