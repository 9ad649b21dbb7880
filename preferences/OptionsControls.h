#pragma once
// Small controls of the options dialog that the toolkit has no exact match for: a tab control
// whose tabs stand in rows, an up-down arrow pair that steps the number in a text box, and a
// colour swatch that reports a click.
#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

class QStackedWidget;
class QToolButton;

namespace vv {

// One tab of SSTab: drawn as a tab, checked while its page shows; its caption's "&" letter
// selects it with Alt.
class TabHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabHeader(const QString& caption, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A tab control with its tabs in rows of a fixed number, each row as wide as the control.
class SSTab : public QWidget {
    Q_OBJECT
public:
    SSTab(int tabsPerRow, QWidget* parent = nullptr);
    // Adds a page under a tab; returns its index.
    int addTab(QWidget* page, const QString& caption);
    int count() const { return int(headers_.size()); }
    // The page shown; setting an index outside the tabs keeps the page.
    int Tab() const { return current_; }
    void setTab(int index);
    TabHeader* tabHeader(int index) const;
    QWidget* page(int index) const;
    // The page area below the tab rows, in the control's coordinates.
    QRect pageRect() const;

signals:
    void Click(int previousTab);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void relayout();
    int tabsPerRow_;
    int current_ = -1;
    QList<TabHeader*> headers_;
    QList<QWidget*> pages_;
    static constexpr int kTabHeight = 24;
};

// The arrow pair beside a text box: each press (held presses repeat) asks for one step up or down.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void stepped(int delta);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

// A label without caption that shows a colour and reports a click on it.
class ColorSwatch : public QLabel {
    Q_OBJECT
public:
    // An invalid colour leaves the label the system's button-face colour.
    explicit ColorSwatch(const QColor& colour, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool pressed_ = false;
};

} // namespace vv
