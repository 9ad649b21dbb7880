#pragma once
// A list box of picture paths with a settable horizontal extent (the width its content scrolls
// over sideways) and a back colour; entries are plain text.
#include "PictureListModel.h" // selectionListLess

#include <QListWidget>

namespace vv {

class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    int horizontalExtent() const { return extent_; }
    void setHorizontalExtent(int pixels);
    void setBackColor(QRgb rgb);
    QRgb backColor() const;
    // The selected entry's text, empty when none is selected.
    QString selectedText() const;
    // The selected position, -1 when none.
    int listIndex() const;
    // Selects that entry (-1: none) and scrolls it into view, also while the window is hidden.
    void setListIndex(int row);

protected:
    void updateGeometries() override;

private:
    int extent_ = 0;
    bool updating_ = false;
};

} // namespace vv
