#pragma once
// Toolbar1: 19 picture buttons in the shared toolbar order; a click reports the button's key.
#include <QString>
#include <QWidget>
#include <functional>

class QToolButton;

namespace vv {

struct ToolbarButtonRow {
    const char* key;
    const char* toolTip;
    bool offWhenEmpty;   // greyed while the display list is empty
};
inline constexpr int kToolbarButtons = 19;
const ToolbarButtonRow& toolbarButtonRow(int n); // n = 1..19

class Toolbar1 : public QWidget {
    Q_OBJECT
public:
    explicit Toolbar1(QWidget* parent = nullptr);
    // Buttons by position, 1 to 19.
    QToolButton* button(int n) const;
    void setButtonVisible(int n, bool visible);
    void setButtonEnabled(int n, bool enabled);

signals:
    void ButtonClick(const QString& key);

private:
    void relayout();
    QToolButton* buttons_[kToolbarButtons] = {};
};

} // namespace vv
