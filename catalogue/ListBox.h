#pragma once
// A list box of picture paths: a view of one of the state's picture lists, with a settable
// horizontal extent (the width its content scrolls over sideways) and a back colour; entries
// are plain text. The view's selection and the list's current entry are one: a click or a key
// selects in the list, and a selection made in the list shows in the view.
#include "PictureListModel.h"

#include <QListView>

namespace vv {

class ListBox : public QListView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    // Shows that list (held by the state, which outlives the view).
    void setList(PictureListModel* list);
    PictureListModel* list() const { return list_; }

    int horizontalExtent() const { return extent_; }
    void setHorizontalExtent(int pixels);
    void setBackColor(QRgb rgb);
    QRgb backColor() const;
    int count() const { return list_ ? list_->count() : 0; }
    // The entry at a 0-based row; empty outside the list.
    QString text(int row) const { return list_ ? list_->text(row) : QString(); }
    // The selected entry's text, empty when none is selected.
    QString selectedText() const;
    // The selected position, -1 when none.
    int listIndex() const;
    // Selects that entry (-1: none) and scrolls it into view, also while the window is hidden.
    void setListIndex(int row);
    // Makes that row current through the view, as a key would.
    void setCurrentRow(int row);

protected:
    void updateGeometries() override;

private:
    void showCurrent(int row);
    void selectionMoved();
    PictureListModel* list_ = nullptr;
    int extent_ = 0;
    bool updating_ = false;
    bool following_ = false; // the view follows the list's current row: not a selection by the user
};

// Sets the list's horizontal extent from its selected text's width in that font, plus 72
// pixels; the list takes the focus to be measured. A hidden list keeps its extent.
void setListExtent(ListBox* list, const QFont& font);

} // namespace vv
