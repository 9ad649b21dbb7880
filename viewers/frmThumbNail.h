#pragma once
// frmThumbNail: the thumbnail viewer. A maximised, modal window that shows one page of the display
// list as 80-pixel thumbnails with their names, from the entry selected in the main window on; the
// scroll bar pages, a click shows a picture's facts, a double-click shows it in the main window.
#include "ThumbnailPage.h"

#include <QLabel>
#include <QMainWindow>
#include <functional>

class QAction;
class QScrollBar;

namespace vv {

class PanelBar;
class checkjpg;

// A cell's picture box: stretches its picture to the box and reports clicks.
class ThumbnailBox : public QWidget {
    Q_OBJECT
public:
    explicit ThumbnailBox(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    QImage picture_;
};

// A cell's name label: plain text over the lower edge of the box; reports clicks.
class ThumbnailLabel : public QLabel {
    Q_OBJECT
public:
    explicit ThumbnailLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent*) override;
};

class frmThumbNail : public QMainWindow {
    Q_OBJECT
public:
    // Made by the viewers' owner; the engine window gives the empty cell's picture and the batch
    // instance's JPEG settings.
    explicit frmThumbNail(checkjpg& engineWindow);

    // Cancels a running fill, hides the window, ends a modal wait; its owner then forgets it and
    // deletes it.
    void unload();

    // What the viewer pages through: the display list's entries, the entry selected in the main
    // window (-1 for none), and what showing an entry (0-based) in the main window does.
    void setDisplayList(const QStringList& entries, int listIndex, std::function<void(int)> selectEntry);
    // Shows the window modally; returns when it has been closed.
    void showModal();

    void Form_Load();
    void Form_Activate();
    void SetItUp();
    void ShowThumbNailInfo(int position);
    void VScroll1_Change();
    void imgThumbNail_Click(int index);
    void imgThumbNail_DblClick(int index);
    void lblThumbNail_Click(int index);
    void mnuCloseViewer_Click();

    // State of the window (reset when it is loaded again).
    int StartIndex = 0;
    int CellsPerPage = 0;
    bool IsSetUp = false;
    bool IsFilling() const { return page.isFilling(); }

    ThumbnailPage page;
    ThumbnailPage::Grid grid;

    // Controls. Cells are numbered 1 to the page's cell count.
    QWidget* client = nullptr;
    QScrollBar* VScroll1 = nullptr;
    PanelBar* StatusBar1 = nullptr;
    QAction* mnuCloseViewer = nullptr;
    int cellCount() const { return int(boxes_.size()); }
    ThumbnailBox* imgThumbNail(int i) const;
    ThumbnailLabel* lblThumbNail(int i) const;

signals:
    void unloaded();

protected:
    bool event(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void ShowThumbnails();
    void ClearThumbnails(int n);
    void showCell(int i);
    void fillFinished();

    int listIndex_ = -1;
    std::function<void(int)> selectEntry_;
    QList<ThumbnailBox*> boxes_;
    QList<ThumbnailLabel*> labels_;
    bool unloaded_ = false;
};

} // namespace vv
