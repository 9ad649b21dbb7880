/*
 * Builds and runs the modal folder picker: a folder box, a drive list, a file box filtered by the
 * file-type pattern, and a thumbnail with four info labels. A change of open folder in Dir1 flows
 * through Dir1_Change into the file box, the state's ChosenDirectory, the drive list and a cleared
 * preview. OK writes the open folder, with a trailing slash, into the state; Cancel, Esc and a
 * window-manager close all empty it. A file click previews through the probe engine and also
 * stores the picture's width, height and colour depth in the state. One runner shared by every
 * instance can replace the modal loop.
 */
#include "DirectoryDialog.h"

#include "Backgrounds.h"
#include "AppState.h"
#include "CommandTable.h"
#include "EngineWindow.h"
#include "Formatting.h"
#include "ImageEngine.h"
#include "Paths.h"
#include "badges.h"
#include "platform/SpecialFolders.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace vv {

namespace {

// Empty until setModalRunner installs one; while it is set, showModal calls it instead of exec().
SelectPictureDirectoryForm::ModalRunner g_runner;

const QColor kYellow(0xFF, 0xFF, 0x00);   // &H0000FFFF
const QColor kGrey(0xC0, 0xC0, 0xC0);     // &H00C0C0C0
const QColor kDarkRed(0x80, 0x00, 0x00);

// Base colours the list backgrounds and Button colours the combo box, so one helper serves the
// folder box, the file box and the drive list.
void paintYellow(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, kYellow);
    pal.setColor(QPalette::Button, kYellow);
    w->setPalette(pal);
}

// Avoids a doubled slash at the root: ("/", "usr") gives "/usr", and ("/usr", "share") gives
// "/usr/share".
QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

// ---------------------------------------------------------------- folder box

DirListBox::DirListBox(QWidget* parent)
    : QListWidget(parent)
{
    paintYellow(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { openHighlighted(); });
}

// A relative folder is resolved against the process's current directory and cleaned, so "x/../y"
// opened from /usr becomes /usr/y.
bool DirListBox::setPath(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    QStringList names;
    // On an unreadable folder it returns before touching path_, the rows or subfolders_, so the
    // box keeps showing its old folder.
    if (!listSubfolders(clean, names))
        return false;
    // Worked out before path_ is overwritten, so reopening the same folder rebuilds the rows but
    // raises no changed signal and no Dir1_Change.
    const bool changedFolder = clean != path_;
    path_ = clean;
    subfolders_.clear();
    for (const QString& n : names)
        subfolders_.append(childPath(clean, n));

    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirIcon);
    // The open folder's parents, from the root down, then its subfolders one level deeper.
    QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at = QStringLiteral("/");
    int level = 0;
    auto add = [&](const QString& text, const QString& full, const QIcon& icon, int lvl) {
        // Each level indents the text by two spaces; the full path goes in UserRole, where
        // highlightedPath reads it back.
        auto* item = new QListWidgetItem(icon, QString(lvl * 2, QLatin1Char(' ')) + text, this);
        item->setData(Qt::UserRole, full);
        item->setToolTip(full);
    };
    add(QStringLiteral("/"), at, openIcon, level);
    for (const QString& p : parts) {
        at = childPath(at, p);
        add(p, at, openIcon, ++level);
    }
    // The open folder is the last parent row, so subfolder i always sits at row openRow_ + 1 + i,
    // which highlight() relies on.
    openRow_ = count() - 1;
    for (int i = 0; i < names.size(); ++i)
        add(names[i], subfolders_[i], closedIcon, level + 1);
    setCurrentRow(openRow_);
    if (changedFolder)
        emit changed();
    return true;
}

QString DirListBox::listPath(int i) const
{
    // An index outside 0..listCount()-1 gives an empty string rather than failing.
    return i >= 0 && i < subfolders_.size() ? subfolders_[i] : QString();
}

QString DirListBox::highlightedPath() const
{
    const QListWidgetItem* item = currentItem();
    // With no current row it falls back to the open folder itself.
    return item ? item->data(Qt::UserRole).toString() : path_;
}

void DirListBox::highlight(int i)
{
    // highlight(-1) puts the highlight on the open folder's row and highlight(0) on the row just
    // below it, the first subfolder.
    setCurrentRow(i < 0 ? openRow_ : openRow_ + 1 + i);
}

void DirListBox::openHighlighted()
{
    // A parent row opens that parent; a highlight still on the open folder does nothing.
    const QString h = highlightedPath();
    if (h != path_ && !setPath(h))
        setCurrentRow(openRow_); // unreadable: the highlight goes back to the open folder
}

void DirListBox::keyPressEvent(QKeyEvent* e)
{
    // Only an unmodified space opens; every other key goes to QListWidget, so arrow keys just move
    // the highlight.
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
        openHighlighted();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void DirListBox::focusOutEvent(QFocusEvent* e)
{
    QListWidget::focusOutEvent(e);
    // Leaving the box for another control opens what is highlighted, so a mouse click on OK
    // searches the folder the user highlighted last. Switching windows does not.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        openHighlighted();
}

// ---------------------------------------------------------------- file box

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent)
{
    paintYellow(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void FileListBox::setPath(const QString& folder)
{
    path_ = folder;
    refresh();
}

void FileListBox::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    refresh();
}

void FileListBox::refresh()
{
    // With an empty folder or pattern the box ends up empty and names() returns an empty list.
    names_.clear();
    if (!path_.isEmpty() && !pattern_.isEmpty())
        listMatchingFiles(path_, FilePatternMatcher(pattern_), names_);
    // Repainting is held off while the list is rebuilt, so it redraws once instead of once per
    // added name.
    setUpdatesEnabled(false);
    clear();
    addItems(names_);
    setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- the window

void SelectPictureDirectoryForm::setModalRunner(ModalRunner runner)
{
    // An empty function put back here makes showModal return to exec().
    g_runner = std::move(runner);
}

// The layout uses fixed pixel geometry on a fixed 720x416 window; drives, folder and pattern are
// filled only by Form_Load and Form_Activate.
SelectPictureDirectoryForm::SelectPictureDirectoryForm(AppState& state, CommandTable& commands, ImageEngine& probe,
                                                       const QIcon& icon)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , state_(state)
    , commands_(commands)
    , probe_(probe)
    , icon_(icon)
{
    setWindowTitle(QStringLiteral("Morvane-Software Vistrel-View - Select File Directory"));
    setModal(true);
    setFixedSize(720, 416);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGrey);
    setPalette(pal);
    // paintEvent draws this from the top-left corner at its own size over the grey fill.
    backdrop_ = QPixmap::fromImage(frmBackgroundPicture()); // Image1: the shared picture at its own size

    auto label = [this](const QString& text, int x, int y, int w, int h, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, w, h);
        l->setAlignment(align);
        return l;
    };

    // The three captions, icons and buttons share index i, which cmdFolder_Click maps to Desktop,
    // Documents and Favorites.
    const char* folderCaptions[3] = {"Desktop", "My Documents", "Favorites"};
    const QStyle::StandardPixmap folderIcons[3] = {QStyle::SP_DesktopIcon, QStyle::SP_DirHomeIcon, QStyle::SP_DirLinkIcon};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(folderCaptions[i]));
        b->setIcon(style()->standardIcon(folderIcons[i]));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Buttons 106 wide on a 112 pitch sit at x = 12, 124 and 236.
        b->setGeometry(12 + i * 112, 10, 106, 58);
        connect(b, &QToolButton::clicked, this, [this, i] { cmdFolder_Click(i); });
        cmdFolder[i] = b;
    }

    QLabel* dirLabel = label(QStringLiteral("&Directory"), 12, 76, 240, 16);
    Dir1 = new DirListBox(this);
    Dir1->setGeometry(12, 94, 240, 196);
    dirLabel->setBuddy(Dir1);

    QLabel* driveLabel = label(QStringLiteral("Dri&ve"), 12, 296, 240, 16);
    Drive1 = new QComboBox(this);
    Drive1->setGeometry(12, 314, 240, 24);
    paintYellow(Drive1);
    driveLabel->setBuddy(Drive1);

    QLabel* fileLabel = label(QStringLiteral("&Filename"), 264, 76, 190, 16);
    File1 = new FileListBox(this);
    File1->setGeometry(264, 94, 190, 244);
    fileLabel->setBuddy(File1);

    imgThumbNail = new QLabel(this);
    imgThumbNail->setGeometry(514, 10, 150, 150);
    imgThumbNail->setAlignment(Qt::AlignCenter); // shown at its own size, never stretched

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(466, 166, 242, 96);
    // Slot 0 is left empty so captions[i] lines up with lblFileInfo[i], which is used as 1..4.
    const char* captions[5] = {nullptr, "File Size:", "Image Width:", "Image Height:", "Image Colors:"};
    for (int i = 1; i <= 4; ++i) {
        // The four info rows land at y = 172, 194, 216 and 238 inside the frame.
        const int y = 172 + (i - 1) * 22;
        label(QString::fromLatin1(captions[i]), 470, y, 90, 18, Qt::AlignRight | Qt::AlignVCenter);
        lblFileInfo[i] = label(QString(), 566, y, 138, 18);
        lblFileInfo[i]->setTextFormat(Qt::PlainText);
    }

    cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setGeometry(516, 272, 90, 26);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setGeometry(614, 272, 90, 26);

    chkSearchSubs = new QCheckBox(QStringLiteral("&Search Sub Folders"), this);
    chkSearchSubs->setGeometry(12, 350, 240, 22);
    chkSearchSubs->setChecked(false);

    cmdSelectFileTypes = new QPushButton(QStringLiteral("Display 'Select File &Types Options'"), this);
    cmdSelectFileTypes->setGeometry(264, 346, 444, 28);
    QPalette red = cmdSelectFileTypes->palette();
    red.setColor(QPalette::Button, QColor(0xFF, 0x00, 0x00));
    cmdSelectFileTypes->setPalette(red);

    lblInfo = label(QStringLiteral("Please select picture directory - File list and thumbnail are for preview only!!!!"), 12, 386,
                    696, 20, Qt::AlignCenter);
    QPalette info = lblInfo->palette();
    info.setColor(QPalette::WindowText, kDarkRed);
    lblInfo->setPalette(info);

    connect(Dir1, &DirListBox::changed, this, &SelectPictureDirectoryForm::Dir1_Change);
    connect(Drive1, &QComboBox::activated, this, [this](int) { Drive1_Change(); });
    connect(File1, &QListWidget::itemSelectionChanged, this, &SelectPictureDirectoryForm::File1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &SelectPictureDirectoryForm::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &SelectPictureDirectoryForm::cmdCancel_Click);
    connect(cmdSelectFileTypes, &QPushButton::clicked, this, &SelectPictureDirectoryForm::cmdSelectFileTypes_Click);

    const QList<QWidget*> order = {cmdFolder[0], cmdFolder[1], cmdFolder[2], Dir1, Drive1, File1,
                                   cmdOK, cmdCancel, chkSearchSubs, cmdSelectFileTypes};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void SelectPictureDirectoryForm::Form_Load()
{
    setWindowIcon(icon_.isNull() ? appIcon() : icon_);
    fillDrives();
    // path_ starts empty, so this first open always emits changed and runs Dir1_Change; fillDrives
    // has to come before it so selectDriveOf finds the drive list filled.
    if (!Dir1->setPath(QDir::currentPath()))
        Dir1->setPath(QStringLiteral("/"));
    selectDriveOf(Dir1->path());
    File1->setPattern(BuildFilePattern(state_));
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void SelectPictureDirectoryForm::Form_Activate()
{
    // Drives come and go between searches (sticks, network shares).
    fillDrives();
    selectDriveOf(Dir1->path());
    File1->setPattern(BuildFilePattern(state_));
}

void SelectPictureDirectoryForm::showModal()
{
    // A runner bypasses the real show, so no showEvent triggers Form_Activate; it is called here
    // instead, and the window is hidden when the runner returns.
    if (g_runner) {
        Form_Activate();
        g_runner(*this);
        hide();
        return;
    }
    exec();
}

void SelectPictureDirectoryForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void SelectPictureDirectoryForm::fillDrives()
{
    drives_ = platform::drives();
    // The blocker keeps the combo box's signals quiet while its items are cleared and added again.
    const QSignalBlocker block(Drive1);
    Drive1->clear();
    for (const platform::Drive& d : drives_)
        Drive1->addItem(d.mountPoint, d.mountPoint);
}

void SelectPictureDirectoryForm::selectDriveOf(const QString& folder)
{
    const QString drive = platform::driveOf(folder, drives_);
    const QSignalBlocker block(Drive1);
    int i = Drive1->findData(drive);
    // A drive not in the list (for a folder outside every known drive) is appended, so the box can
    // still show the folder's drive.
    if (i < 0) {
        Drive1->addItem(drive, drive);
        i = Drive1->count() - 1;
    }
    Drive1->setCurrentIndex(i);
}

void SelectPictureDirectoryForm::Drive1_Change()
{
    const QString mount = Drive1->currentData().toString();
    // A drive that cannot be opened sends the box back to the folder's drive, silently.
    if (mount.isEmpty() || !Dir1->setPath(mount))
        selectDriveOf(Dir1->path());
}

void SelectPictureDirectoryForm::Dir1_Change()
{
    // ChosenDirectory gets the folder without a trailing slash here; only cmdOK_Click adds one.
    // The preview is cleared because the previewed file belongs to the old folder.
    File1->setPath(Dir1->path());
    state_.ChosenDirectory = Dir1->path();
    selectDriveOf(Dir1->path());
    clearPreview();
}

void SelectPictureDirectoryForm::clearPreview()
{
    imgThumbNail->clear();
    for (int i = 1; i <= 4; ++i)
        lblFileInfo[i]->clear();
}

void SelectPictureDirectoryForm::File1_Click()
{
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    // itemSelectionChanged also fires when the selection becomes empty, for example when refresh()
    // clears the box; that case previews nothing.
    if (!selected.isEmpty())
        ShowFilePreview(selected.first()->text());
}

void SelectPictureDirectoryForm::cmdFolder_Click(int index)
{
    QString folder;
    switch (index) {
    case 0: folder = platform::desktopPath(); break;
    case 1: folder = platform::myDocumentsPath(); break;
    case 2: folder = platform::favoritesPath(); break;
    // An index outside 0..2 leaves the dialog as it was.
    default: return;
    }
    // A folder that is missing or unreadable leaves the dialog where it was.
    if (!folder.isEmpty())
        Dir1->setPath(folder);
}

void SelectPictureDirectoryForm::cmdSelectFileTypes_Click()
{
    // The options on the file-types page; without the options dialog the button does nothing.
    if (!commands_.run(command::ShowPreferences, 0))
        return;
    // The pattern is read again because the options may have changed which file types are wanted.
    File1->setPattern(BuildFilePattern(state_));
}

void SelectPictureDirectoryForm::cmdOK_Click()
{
    const QString p = Dir1->path();
    // "/usr/share" becomes "/usr/share/", while "/" stays "/".
    state_.ChosenDirectory = p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
    QDialog::accept();
}

void SelectPictureDirectoryForm::cmdCancel_Click()
{
    state_.ChosenDirectory.clear();
    QDialog::reject();
}

void SelectPictureDirectoryForm::reject()
{
    // Routing Esc through cmdCancel_Click means it empties ChosenDirectory just as the Cancel
    // button does.
    cmdCancel_Click(); // Esc
}

void SelectPictureDirectoryForm::closeEvent(QCloseEvent* e)
{
    // No close box; a window manager's close counts as Cancel.
    e->ignore();
    cmdCancel_Click();
}

void SelectPictureDirectoryForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Grey is filled first so any part the backdrop picture does not cover stays in the dialog
    // colour.
    p.fillRect(rect(), kGrey);
    if (!backdrop_.isNull())
        p.drawPixmap(0, 0, backdrop_);
}

void SelectPictureDirectoryForm::ShowFilePreview(const QString& fileName)
{
    const QString path = fileName.isEmpty() ? QString() : childPath(File1->path(), fileName);
    ImageEngine* probe = &probe_;
    // The probe's file name is emptied before the checks, so a missing file leaves no earlier file
    // loaded in it.
    probe->setFileName(QString());
    if (path.isEmpty() || !FileExists(path))
        return; // the labels keep the last preview's values
    probe->setAppearance(1);
    probe->setFileName(path);
    // The 150-pixel thumbnail size matches the 150x150 thumbnail label and is set only around this
    // Picture() call, then put back to 0.
    probe->setThumbnailSize(150);
    imgThumbNail->setPixmap(QPixmap::fromImage(probe->Picture()));
    probe->setThumbnailSize(0);
    lblFileInfo[1]->setText(fileSizeText(QFileInfo(path).size()));
    const PictureInfo info = GetImageInfo(probe);
    // The shared values describe the last preview too.
    AppState& state = state_;
    state.ImageWidth = info.width;
    state.ImageHeight = info.height;
    state.ColorDepth = info.colorDepth;
    const QString unknown = QStringLiteral("Unknown");
    // A width or height of 0 is shown as "Unknown", while the state still gets the 0.
    lblFileInfo[2]->setText(info.width == 0 ? unknown : QString::number(info.width));
    lblFileInfo[3]->setText(info.height == 0 ? unknown : QString::number(info.height));
    lblFileInfo[4]->setText(colorsText(int(info.colorDepth)));
}

} // namespace vv
