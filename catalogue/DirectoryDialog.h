#pragma once
// SelectPictureDirectoryForm: where the user picks the drive and folder for the folder search,
// and whether it takes the subfolders. Its folder box and file box are also what the search reads
// (the open folder, the highlighted folder, the matching files). A click on a file previews it
// through the probe engine instance, so the main view's picture is never disturbed.
#include "FolderSearch.h"
#include "platform/Drives.h"

#include <QDialog>
#include <QIcon>
#include <QListWidget>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vv {

class AppState;
class CommandTable;
class ImageEngine;

// The folder box: the open folder with its parents above it, then its subfolders. A subfolder is
// opened by a double click or the space bar; a single click only highlights it.
class DirListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Opens a folder (lists it again when it is the open one). False when it cannot be read: the
    // box then keeps its folder.
    bool setPath(const QString& folder);
    // Subfolders listed, and the full path of subfolder i (0-based).
    int listCount() const { return int(subfolders_.size()); }
    QString listPath(int i) const;
    // The highlighted entry's full path: the open folder itself unless the highlight was moved.
    QString highlightedPath() const;
    // Moves the highlight to subfolder i (-1: the open folder), as an arrow key would.
    void highlight(int i);
    void openHighlighted();

signals:
    void changed(); // the open folder changed

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString path_;
    QStringList subfolders_;   // full paths
    int openRow_ = -1;         // row of the open folder's own entry
};

// The file box: the files of its folder that match its pattern, sorted by name.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString path() const { return path_; }
    void setPath(const QString& folder);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    QStringList names() const { return names_; }
    void refresh();

private:
    QString path_;
    QString pattern_;
    QStringList names_;
};

class SelectPictureDirectoryForm : public QDialog {
    Q_OBJECT
public:
    // Made and loaded (it opens the current folder) by the folder search, which owns it. It writes
    // the chosen folder into the state, runs the options by name, and previews through the probe
    // engine instance; icon: the main window's.
    SelectPictureDirectoryForm(AppState& state, CommandTable& commands, ImageEngine& probe, const QIcon& icon);

    // Shows the window modally; returns when OK or Cancel hid it. Tests install a runner that
    // drives the window instead of the user (nullptr restores the modal loop).
    void showModal();
    using ModalRunner = std::function<void(SelectPictureDirectoryForm&)>;
    static void setModalRunner(ModalRunner runner);

    // Handlers.
    void Form_Load();
    void Form_Activate();
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void cmdFolder_Click(int index);
    void cmdSelectFileTypes_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void ShowFilePreview(const QString& fileName);

    // Controls.
    QToolButton* cmdFolder[3] = {};
    DirListBox* Dir1 = nullptr;
    QComboBox* Drive1 = nullptr;
    FileListBox* File1 = nullptr;
    QCheckBox* chkSearchSubs = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSelectFileTypes = nullptr;
    QLabel* imgThumbNail = nullptr;
    QLabel* lblFileInfo[5] = {}; // 1..4
    QLabel* lblInfo = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;

private:
    AppState& state_;
    CommandTable& commands_;
    ImageEngine& probe_;
    QIcon icon_;
    void fillDrives();
    void selectDriveOf(const QString& folder);
    void clearPreview();
    QList<platform::Drive> drives_;
    QPixmap backdrop_;
};

} // namespace vv
