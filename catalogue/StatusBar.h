#pragma once
// The main window's status bar: seven panels (name with the file-type badge, size and depth,
// zoom, date, time), and the procedures that fill panels 2 and 3.
#include <QPixmap>
#include <QString>
#include <QWidget>

class QTimer;

namespace vv {

class StatusBar1 : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar1(QWidget* parent = nullptr);

    static constexpr int kPanelCount = 7;
    // Panels are numbered 1 to 7, as the program refers to them.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    QPixmap panelPicture(int panel) const;
    void setPanelPicture(int panel, const QPixmap& picture);
    QRect panelRect(int panel) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void tick();

    QString text_[kPanelCount];
    QPixmap picture_[kPanelCount];
    QTimer* clock_ = nullptr;
};

class AppState;
class Dekora2;
class checkjpg;

// The procedures that fill the main window's status bar.
class StatusBar {
public:
    StatusBar(AppState& state, Dekora2& main, checkjpg& engineWindow)
        : state_(state), main_(main), engineWindow_(engineWindow)
    {
    }
    // Fills panels 2 and 3: with measure on, the name, the size and depth of the picture the view
    // instance holds, and the badge; with it off, the text alone. Texts are proper-cased.
    void UpdateStatusBar(const QString& text, int measure);
    // Sets the badge of panel 2 for an extension such as ".jpg", or clears it.
    void ShowFileTypeIcon(QString ext);

private:
    AppState& state_;
    Dekora2& main_;
    checkjpg& engineWindow_;
};

} // namespace vv
