// The options dialog over the main window on the offscreen platform: every control shows its
// settings value and hands changes straight back, and each handler acts at once. Each test runs in
// its own process (CTest runs the cases one by one).
#include "AppState.h"
#include "Backgrounds.h"
#include "Catalogue.h"
#include "CommandTable.h"
#include "ControlStates.h"
#include "Dekora2.h"
#include "DirectoryDialog.h"
#include "DisplayList.h"
#include "EngineWindow.h"
#include "FolderSearch.h"
#include "ImageEngine.h"
#include "ListBox.h"
#include "MenuBackground.h"
#include "Options.h"
#include "OptionsControls.h"
#include "PictureDisplay.h"
#include "PictureLists.h"
#include "SettingsFile.h"
#include "Startup.h"
#include "StatusBar.h"
#include "Toolbar.h"
#include "frmPreferences.h"
#include "platform/Dialogs.h"
#include "platform/ModalRunner.h"
#include "platform/FileDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

using namespace vv;

namespace {

struct OptionsTest : ::testing::Test {
    QTemporaryDir dir;
    // The test's own program: its state, its command table and the catalogue over them.
    AppState state;
    CommandTable commands;
    Catalogue catalogue{state, commands};
    Dekora2* w = nullptr;
    PreferenceValues& values = catalogue.state().preferences;
    std::optional<Options> options;
    QStringList messages;

    void SetUp() override
    {
        w = &catalogue.mainWindow();
        options.emplace(catalogue.state(), catalogue.commands(), *w, catalogue.display(), catalogue.backgrounds());
        w->show();
        platform::setMessageHandler([this](const platform::MessageRequest& r) {
            messages << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        platform::ModalRunner<frmPreferences>::runner = nullptr;
        platform::setMessageHandler(nullptr);
        platform::setFileDialogHandler(nullptr);
    }

    // Opens the dialog on a page, as its openers do, and drives it while it is up.
    void open(int tab, const std::function<void(frmPreferences&)>& drive)
    {
        platform::ModalRunner<frmPreferences>::runner = [&](frmPreferences& d) { drive(d); };
        options->ShowPreferences(tab);
    }
    // The dialog, opened once and closed again (the controls keep what they show).
    frmPreferences& dialog()
    {
        open(0, [](frmPreferences&) {});
        return *options->preferencesWindow().get();
    }

    QString picture(const QString& name, int width, int height, QColor colour = Qt::darkCyan)
    {
        const QString path = dir.filePath(name);
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // The display list holds the pictures and shows the first.
    void fillDisplay(const QStringList& paths) { fillDisplayList(catalogue, paths); }
    bool toolbarButtonShown(int n) const { return !w->Toolbar1->button(n)->isHidden(); }
};

// Every file below the test's own home folder (the program folder and every XDG folder lie
// there), with its size and time.
std::set<QString> filesUnderHome()
{
    std::set<QString> out;
    QDirIterator it(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        out.insert(fi.filePath() + QLatin1Char(' ') + QString::number(fi.size()) + QLatin1Char(' ')
                   + QString::number(fi.lastModified().toMSecsSinceEpoch()));
    }
    return out;
}

} // namespace

TEST_F(OptionsTest, TheWindowAndItsSixPages)
{
    frmPreferences& d = dialog();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Morvane-Software Vistrel-View - Preferences"));
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const QStringList tabs = {"Select View &File Types", "Background Settings / Report Info", "JPEG Display / Save Settings",
                              "Toolbar / Thumbnail Settings", "Associate File Types", "File Type Icon Reference"};
    ASSERT_EQ(d.SSTab1->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.SSTab1->tabHeader(i)->text(), tabs[i]);
    EXPECT_TRUE(d.cmdOK->isDefault());
    // OK stands over the tab area, so it shows on every page.
    for (int i = 0; i < 6; ++i) {
        d.SSTab1->setTab(i);
        EXPECT_TRUE(d.cmdOK->isVisibleTo(&d));
        EXPECT_EQ(d.childAt(d.cmdOK->geometry().center()), d.cmdOK) << "page " << i;
    }
    // Every type has its caption, and its picture on the reference page.
    for (int k = 1; k <= kFileTypeCount; ++k) {
        EXPECT_EQ(d.chkFileType[k]->text(), PreferenceValues::fileTypeCaption(k));
        EXPECT_EQ(d.chkAssocFileType[k]->text(), PreferenceValues::fileTypeCaption(k));
        EXPECT_FALSE(d.imgIconType[k - 1]->pixmap().isNull()) << k;
        EXPECT_EQ(d.imgIconType[k - 1]->size(), QSize(40, 40)) << k; // the badge stretched over 40 x 40
        EXPECT_TRUE(d.imgIconType[k - 1]->hasScaledContents()) << k;
        const QImage shown = d.imgIconType[k - 1]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_LT(shown.width(), 2 * shown.height()) << k << ": the badge's transparent band is left out";
        EXPECT_FALSE(d.imgIconType[k - 1]->geometry().intersects(d.lblIconType[k - 1]->geometry())) << k;
    }
    EXPECT_EQ(d.lblIconType[28]->text(), QStringLiteral("Word Perfect Graphics - Bitmap WPG files only"));
    for (int row = 0; row < kToolbarButtonCount; ++row)
        EXPECT_EQ(d.List1->item(row)->text(), PreferenceValues::toolbarRowText(row));
}

// Each opener reaches its page: the six Tools items, the "filetype" button and the directory
// dialog's button.
TEST_F(OptionsTest, EveryOpenerReachesItsPage)
{
    const std::pair<const char*, int> items[] = {
        {"mnuOptionsFileTypes", 0},          {"mnuOptionsScreenSettings", 1}, {"mnuOptionsGraphicViewingImageQuality", 2},
        {"mnuOptionsSavingJPEGFileFormat", 3}, {"mnuOptionsAssociate", 4},    {"mnuOptionsToolbarSettings", 5},
    };
    int shownPage = -1;
    platform::ModalRunner<frmPreferences>::runner = [&](frmPreferences& d) { shownPage = d.SSTab1->Tab(); };
    for (const auto& [name, page] : items) {
        shownPage = -1;
        options->preferencesWindow().get()->SSTab1->setTab(page == 0 ? 5 : 0);
        w->menus.action(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(shownPage, page) << name;
    }
    EXPECT_FALSE(w->menus.visible(QStringLiteral("mnuOptionsToolbarSettings"))) << "the design keeps it hidden";

    options->preferencesWindow().get()->SSTab1->setTab(3);
    shownPage = -1;
    w->Toolbar1->button(17)->click(); // "filetype"
    EXPECT_EQ(shownPage, 0);

    // The directory dialog's button: page 0, and its file box follows the types chosen there.
    platform::ModalRunner<frmPreferences>::runner = [&](frmPreferences& d) {
        shownPage = d.SSTab1->Tab();
        d.cmdWebFormats->click();
    };
    shownPage = -1;
    catalogue.search().directoryDialog()->cmdSelectFileTypes->click();
    EXPECT_EQ(shownPage, 0);
    EXPECT_EQ(catalogue.search().directoryDialog()->File1->pattern(), QStringLiteral("*.GIF;*.JPG;*.PNG;*.jpe"));
}

// Every control starts from its settings value and hands a change straight back.
TEST_F(OptionsTest, ControlsShowTheirValuesAndWriteThemBack)
{
    struct Box {
        const char* name;
        QCheckBox* frmPreferences::*box;
        int PreferenceValues::*value;
    };
    const Box boxes[] = {
        {"chkStretch", &frmPreferences::chkStretch, &PreferenceValues::chkStretch},
        {"chkCountFileTypes", &frmPreferences::chkCountFileTypes, &PreferenceValues::chkCountFileTypes},
        {"chkCountFileSize", &frmPreferences::chkCountFileSize, &PreferenceValues::chkCountFileSize},
        {"chkCountFileColorDepth", &frmPreferences::chkCountFileColorDepth, &PreferenceValues::chkCountFileColorDepth},
        {"chkMenuAltBackground", &frmPreferences::chkMenuAltBackground, &PreferenceValues::chkMenuAltBackground},
        {"chkJPGOptimize", &frmPreferences::chkJPGOptimize, &PreferenceValues::chkJPGOptimize},
        {"chkThumbNailStyle", &frmPreferences::chkThumbNailStyle, &PreferenceValues::chkThumbNailStyle},
        {"chkFancyUpsizing", &frmPreferences::chkFancyUpsizing, &PreferenceValues::chkFancyUpsizing},
        {"chkTwoPassQuantize", &frmPreferences::chkTwoPassQuantize, &PreferenceValues::chkTwoPassQuantize},
    };
    struct Options {
        const char* name;
        QRadioButton* (frmPreferences::*buttons)[3];
        int PreferenceValues::*value;
    };
    const Options groups[] = {
        {"optDither", &frmPreferences::optDither, &PreferenceValues::optDither},
        {"optJPGDither", &frmPreferences::optJPGDither, &PreferenceValues::optJPGDither},
        {"optDCTMethod", &frmPreferences::optDCTMethod, &PreferenceValues::optDCTMethod},
        {"optJPGDitherSaving", &frmPreferences::optJPGDitherSaving, &PreferenceValues::optJPGDitherSaving},
    };

    // Values away from their design values, set before the dialog first shows (as the settings
    // reader does at start-up), then changed again between two openings.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "second opening");
        for (const Box& b : boxes)
            values.*b.value = round == 0 ? 1 - PreferenceValues().*b.value : PreferenceValues().*b.value;
        values.cmdMenuSelectEnabled = values.chkMenuAltBackground == 1;
        for (const Options& g : groups)
            values.*g.value = round == 0 ? 2 : 1;
        for (int k = 1; k <= kFileTypeCount; ++k)
            values.chkFileType[size_t(k)] = (k + round) % 2;
        for (int row = 0; row < kToolbarButtonCount; ++row)
            values.List1[size_t(row)] = (row + round) % 3 != 0;
        values.txtJPGQuality = round == 0 ? QStringLiteral("42") : QStringLiteral("abc");
        values.txtJPGSmoothing = round == 0 ? QStringLiteral("7") : QString();
        values.sldThumbNailSize = round == 0 ? 150 : 60;

        open(2, [&](frmPreferences& d) {
            for (const Box& b : boxes)
                EXPECT_EQ((d.*b.box)->isChecked(), values.*b.value == 1) << b.name;
            EXPECT_EQ(d.cmdMenuSelect->isEnabled(), values.chkMenuAltBackground == 1);
            for (const Options& g : groups)
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ((d.*g.buttons)[i]->isChecked(), i == values.*g.value) << g.name << i;
            for (int k = 1; k <= kFileTypeCount; ++k)
                EXPECT_EQ(d.chkFileType[k]->isChecked(), values.chkFileType[size_t(k)] == 1) << k;
            for (int row = 0; row < kToolbarButtonCount; ++row)
                EXPECT_EQ(d.List1->item(row)->isSelected(), values.List1[size_t(row)]) << row;
            EXPECT_EQ(d.txtJPGQuality->text(), values.txtJPGQuality);
            EXPECT_EQ(d.txtJPGSmoothing->text(), values.txtJPGSmoothing);
            EXPECT_EQ(d.sldThumbNailSize->value(), values.sldThumbNailSize);
            EXPECT_EQ(d.lblThumbNailSizeValue->text(), QStringLiteral("Size = %1").arg(values.sldThumbNailSize));
        });
    }

    // The user's changes reach the values at once.
    open(0, [&](frmPreferences& d) {
        for (const Box& b : boxes) {
            const int before = values.*b.value;
            (d.*b.box)->click();
            EXPECT_EQ(values.*b.value, 1 - before) << b.name;
        }
        for (const Options& g : groups) {
            (d.*g.buttons)[0]->click();
            EXPECT_EQ(values.*g.value, 0) << g.name;
            (d.*g.buttons)[2]->click();
            EXPECT_EQ(values.*g.value, 2) << g.name;
        }
        d.chkFileType[4]->click();
        EXPECT_EQ(values.chkFileType[4], 1 - (4 + 1) % 2);
        d.chkFileType[29]->click();
        EXPECT_EQ(values.chkFileType[29], 1 - (29 + 1) % 2);

        d.txtJPGQuality->selectAll();
        QTest::keyClicks(d.txtJPGQuality, QStringLiteral("8x"));
        EXPECT_EQ(values.txtJPGQuality, QStringLiteral("8x")) << "typed text is kept as it stands";
        d.txtJPGSmoothing->clear();
        QTest::keyClicks(d.txtJPGSmoothing, QStringLiteral("65"));
        EXPECT_EQ(values.txtJPGSmoothing, QStringLiteral("65"));

        d.sldThumbNailSize->setValue(175);
        EXPECT_EQ(values.sldThumbNailSize, 175);
    });
}

TEST_F(OptionsTest, QuickSelectionButtonsTickTheirTypes)
{
    struct Case {
        QPushButton* frmPreferences::*button;
        std::set<int> on;
    };
    const Case cases[] = {
        {&frmPreferences::cmdWebFormats, {8, 13, 21}},
        {&frmPreferences::cmdMicrosoftFormats, {2, 3, 5, 6, 10, 16, 25, 28}},
        {&frmPreferences::cmdPortableFormats, {17, 19, 21, 22, 23}},
        {&frmPreferences::cmdSelectAllTypes, {}},   // all 29: checked below
        {&frmPreferences::cmdClearAllTypes, {}},
    };
    open(0, [&](frmPreferences& d) {
        for (const Case& c : cases) {
            (d.*c.button)->click();
            const bool all = c.button == &frmPreferences::cmdSelectAllTypes;
            SCOPED_TRACE((d.*c.button)->text().toStdString());
            for (int k = 1; k <= kFileTypeCount; ++k) {
                const bool on = all || c.on.count(k) == 1;
                EXPECT_EQ(d.chkFileType[k]->isChecked(), on) << k;
                EXPECT_EQ(values.chkFileType[size_t(k)], on ? 1 : 0) << k;
            }
        }
        d.cmdWebFormats->click();
        d.cmdInvertSelections->click();
        EXPECT_FALSE(d.chkFileType[8]->isChecked());
        EXPECT_TRUE(d.chkFileType[1]->isChecked());
        d.cmdInvertSelections->click();
        EXPECT_TRUE(d.chkFileType[8]->isChecked());
        EXPECT_FALSE(d.chkFileType[1]->isChecked());
    });
    EXPECT_EQ(BuildFilePattern(catalogue.state()), QStringLiteral("*.GIF;*.JPG;*.PNG;*.jpe"));
}

// A toolbar row shows or hides its button the moment it is clicked.
TEST_F(OptionsTest, ToolbarRowsShowAndHideTheirButtonsAtOnce)
{
    open(3, [&](frmPreferences& d) {
        QListWidget* list = d.List1;
        d.show(); // clicks need the list on screen
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(16)).center());
        EXPECT_FALSE(values.List1[16]);
        EXPECT_FALSE(toolbarButtonShown(17)) << "the \"filetype\" button";
        EXPECT_TRUE(toolbarButtonShown(16));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(16)).center());
        EXPECT_TRUE(values.List1[16]);
        EXPECT_TRUE(toolbarButtonShown(17));

        // Row 3 ("Exit Vistrel-Viewer") alone leaves only the Exit button.
        list->clearSelection();
        list->item(3)->setSelected(true);
        for (int n = 1; n <= kToolbarButtonCount; ++n)
            EXPECT_EQ(toolbarButtonShown(n), n == 4) << n;
    });
    EXPECT_EQ(w->Toolbar1->button(4)->objectName(), QStringLiteral("Exit"));
}

// A swatch paints the main window's background at once, unless the alternate picture is on.
TEST_F(OptionsTest, SwatchesPaintTheBackgroundUnlessTheAlternatePictureIsOn)
{
    open(1, [&](frmPreferences& d) {
        d.show();
        for (int index : {4, 7, 0, 1}) {
            QTest::mouseClick(d.lblDekora2Color[index], Qt::LeftButton);
            EXPECT_EQ(catalogue.state().ColorMNU, index);
            EXPECT_EQ(w->client->gradient, index);
        }
        // Left to right: 0, 2, 4, 6, 1, 3, 5, 7.
        std::vector<int> order;
        for (int i = 0; i < 8; ++i)
            order.push_back(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return d.lblDekora2Color[a]->x() < d.lblDekora2Color[b]->x(); });
        EXPECT_EQ(order, (std::vector<int>{0, 2, 4, 6, 1, 3, 5, 7}));
        EXPECT_EQ(d.lblDekora2Color[4]->palette().color(QPalette::Window), QColor(0, 0, 255));

        d.chkMenuAltBackground->click();
        QTest::mouseClick(d.lblDekora2Color[6], Qt::LeftButton);
        EXPECT_EQ(catalogue.state().ColorMNU, 1);
        EXPECT_EQ(w->client->gradient, 1);
        d.chkMenuAltBackground->click();
    });
}

// The alternate picture: chosen, stored, shown; switched off and on again from its file.
TEST_F(OptionsTest, AlternateBackgroundPicture)
{
    const QString stored = menuBackgroundPath(GetAppPath());
    QFile::remove(stored);
    const QString chosen = picture("wall.jpg", 120, 80, QColor(250, 200, 0));
    int dialogs = 0;
    platform::setFileDialogHandler([&](const platform::FileDialogRequest& r) {
        ++dialogs;
        EXPECT_FALSE(r.save);
        EXPECT_EQ(r.filters, QStringList{menuBackgroundFilter()});
        EXPECT_EQ(r.filterIndex, 1); // the shared dialog's filter index is set, not left as the last user chose it
        EXPECT_EQ(r.fileName, QString());
        return platform::FileDialogAnswer{true, chosen, 1};
    });
    open(1, [&](frmPreferences& d) {
        EXPECT_FALSE(d.cmdMenuSelect->isEnabled());
        // On without a stored picture: the button is enabled and nothing else changes.
        d.chkMenuAltBackground->click();
        EXPECT_TRUE(d.cmdMenuSelect->isEnabled());
        EXPECT_TRUE(w->client->alternatePicture.isNull());
        EXPECT_FALSE(QFile::exists(stored));

        d.cmdMenuSelect->click();
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w->client->alternatePicture.size(), QSize(120, 80));
        EXPECT_EQ(QImage(stored).size(), QSize(120, 80));

        d.chkMenuAltBackground->click();
        EXPECT_TRUE(w->client->alternatePicture.isNull());
        EXPECT_FALSE(d.cmdMenuSelect->isEnabled());
        EXPECT_TRUE(QFile::exists(stored)) << "switching off keeps the file";
        QFile::remove(chosen); // shown again from the stored bitmap, not from the chosen file
        d.chkMenuAltBackground->click();
        EXPECT_EQ(w->client->alternatePicture.size(), QSize(120, 80));

        // Cancelling the chooser changes nothing.
        platform::setFileDialogHandler([](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{}; });
        const QByteArray before = [&] { QFile f(stored); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        d.cmdMenuSelect->click();
        QFile f(stored);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_EQ(w->client->alternatePicture.size(), QSize(120, 80));
    });
    EXPECT_TRUE(messages.isEmpty());
    QFile::remove(stored);
}

// A picture that cannot be read, or a bitmap that cannot be written, leaves the old picture in the
// window and in the file, and a message says why.
TEST_F(OptionsTest, BackgroundPictureThatCannotBeReadOrWrittenLeavesTheOldOne)
{
    const QString stored = menuBackgroundPath(GetAppPath());
    QString answer = picture("first.bmp", 30, 20, Qt::red);
    platform::setFileDialogHandler([&](const platform::FileDialogRequest&) { return platform::FileDialogAnswer{true, answer, 1}; });
    auto storedBytes = [&] {
        QFile f(stored);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    open(1, [&](frmPreferences& d) {
        d.chkMenuAltBackground->click();
        d.cmdMenuSelect->click();
        ASSERT_EQ(w->client->alternatePicture.size(), QSize(30, 20));
        const QByteArray old = storedBytes();

        answer = dir.filePath("broken.gif");
        QFile broken(answer);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("GIF89a\x01");
        broken.close();
        d.cmdMenuSelect->click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(answer)) << messages[0].toStdString();
        EXPECT_EQ(w->client->alternatePicture.size(), QSize(30, 20));
        EXPECT_EQ(storedBytes(), old);

        // The bitmap's name taken by a folder: the write cannot replace it (even for root).
        answer = picture("second.bmp", 50, 50, Qt::blue);
        QFile::remove(stored);
        ASSERT_TRUE(QDir().mkdir(stored));
        d.cmdMenuSelect->click();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[1].contains(stored)) << messages[1].toStdString();
        EXPECT_EQ(w->client->alternatePicture.size(), QSize(30, 20));
        EXPECT_TRUE(QFileInfo(stored).isDir());
        QDir().rmdir(stored);
    });
    const QStringList left = QDir(GetAppPath()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : left)
        EXPECT_FALSE(name.startsWith(kMenuBackgroundFileName) && name != kMenuBackgroundFileName) << "temporary " << name.toStdString();
}

// The association page's buttons change only its own boxes, and nothing is written anywhere.
TEST_F(OptionsTest, AssociationPageTouchesNothing)
{
    frmPreferences& d = dialog(); // loaded before the snapshot
    const auto typesBefore = values.chkFileType;
    const std::set<QString> filesBefore = filesUnderHome();
    open(4, [&](frmPreferences& dlg) {
        EXPECT_FALSE(dlg.cmdMakeAssoc->isEnabled());
        EXPECT_EQ(dlg.cmdMakeAssoc->text(), QStringLiteral("Set Associations"));
        for (int k = 1; k <= kFileTypeCount; ++k)
            EXPECT_TRUE(dlg.chkAssocFileType[k]->isChecked()) << "all on at load: " << k;
        dlg.cmdAssocClearAll->click();
        for (int k = 1; k <= kFileTypeCount; ++k)
            EXPECT_FALSE(dlg.chkAssocFileType[k]->isChecked());
        dlg.chkAssocFileType[3]->click();
        dlg.cmdAssocInvertAll->click();
        EXPECT_FALSE(dlg.chkAssocFileType[3]->isChecked());
        EXPECT_TRUE(dlg.chkAssocFileType[4]->isChecked());
        dlg.cmdMakeAssoc->click(); // disabled: nothing happens
        dlg.cmdAssocSelectAll->click();
        for (int k = 1; k <= kFileTypeCount; ++k)
            EXPECT_TRUE(dlg.chkAssocFileType[k]->isChecked());
    });
    EXPECT_EQ(&d, options->preferencesWindow().get());
    EXPECT_EQ(values.chkFileType, typesBefore);
    EXPECT_EQ(filesUnderHome(), filesBefore);
    EXPECT_TRUE(messages.isEmpty());
}

// The stretch box draws the shown picture again at once: over the whole pane, or centred.
TEST_F(OptionsTest, StretchBoxRedrawsTheShownPicture)
{
    w->resize(1000, 760);
    w->Form_Resize();
    const QString wide = picture("wide.png", 400, 100);
    fillDisplay({wide});
    const QRect pane = w->Picture1->rect();
    const QRectF centred = w->Picture1->image1Rect();
    ASSERT_LT(centred.height(), pane.height());
    // An edit of the shown picture survives the redraw (the view holds it already).
    ASSERT_TRUE(catalogue.display().viewEngine()->Rotate(1));
    w->refreshFromEngine();
    const QSize turned = w->Picture1->image1Picture().size();
    ASSERT_EQ(turned, QSize(100, 400));

    open(1, [&](frmPreferences& d) {
        d.chkStretch->click();
        EXPECT_EQ(w->Picture1->image1Rect(), QRectF(0, 0, pane.width(), pane.height()));
        EXPECT_EQ(w->Picture1->image1Picture().size(), turned);
        d.chkStretch->click();
        EXPECT_LT(w->Picture1->image1Rect().width(), pane.width());
        EXPECT_EQ(w->Picture1->image1Picture().size(), turned);
    });
}

// With nothing selected in the display list, a selection-list preview is drawn again too; a
// panel naming neither list's entry draws nothing.
TEST_F(OptionsTest, StretchBoxRedrawsASelectionPreview)
{
    w->Form_Resize();
    const QString p = picture("preview.png", 400, 100);
    catalogue.lists().AddToSelectionList(p);
    catalogue.controlStates().UpdateControlStates();
    w->LstLeft->setCurrentRow(0); // previews it
    ASSERT_EQ(w->StatusBar1->panelText(2), QStringLiteral("Preview.Png"));
    const QRect pane = w->Picture1->rect();
    open(1, [&](frmPreferences& d) {
        d.chkStretch->click();
        EXPECT_EQ(w->Picture1->image1Rect(), QRectF(0, 0, pane.width(), pane.height()));
        d.chkStretch->click();
        const QRectF centred = w->Picture1->image1Rect();
        EXPECT_LT(centred.height(), pane.height());

        w->StatusBar1->setPanelText(2, QStringLiteral("Something.Else"));
        d.chkStretch->click();
        EXPECT_EQ(values.chkStretch, 1);
        EXPECT_EQ(w->Picture1->image1Rect(), centred) << "nothing drawn";
    });
}

// The JPEG display options reach the general engine instance the moment they are clicked.
TEST_F(OptionsTest, JpegDisplayOptionsReachTheEngine)
{
    ImageEngine* engine = catalogue.display().viewEngine();
    open(2, [&](frmPreferences& d) {
        d.chkFancyUpsizing->click();
        EXPECT_TRUE(engine->JpegFancyUpsizing());
        d.chkFancyUpsizing->click();
        EXPECT_FALSE(engine->JpegFancyUpsizing());
        d.chkTwoPassQuantize->click();
        EXPECT_TRUE(engine->JpegTwoPassQuantize());
        d.chkTwoPassQuantize->click();
        EXPECT_FALSE(engine->JpegTwoPassQuantize());
        for (int i : {2, 1, 0}) {
            d.optDither[i]->click();
            EXPECT_EQ(engine->DitherMode(), i);
            d.optJPGDither[i]->click();
            EXPECT_EQ(engine->JpegDitherMethod(), i);
            d.optDCTMethod[i]->click();
            EXPECT_EQ(engine->JpegDctMethod(), i);
        }
        // The save options are read by the save itself, not handed to the engine here.
        d.optJPGDitherSaving[2]->click();
        d.chkJPGOptimize->click();
        EXPECT_FALSE(engine->JpegOptimize());
    });
}

TEST_F(OptionsTest, UpDownArrowsStepTheBoxes)
{
    open(2, [&](frmPreferences& d) {
        EXPECT_EQ(d.udJPGQuality->toolTip(), QStringLiteral("Value Range (1-100)"));
        d.udJPGQuality->upButton()->click();
        EXPECT_EQ(d.txtJPGQuality->text(), QStringLiteral("100")) << "kept at the top of the range";
        d.udJPGQuality->downButton()->click();
        d.udJPGQuality->downButton()->click();
        EXPECT_EQ(d.txtJPGQuality->text(), QStringLiteral("98"));
        EXPECT_EQ(values.txtJPGQuality, QStringLiteral("98"));
        d.txtJPGSmoothing->setText(QStringLiteral("2"));
        d.udJPGSmoothing->downButton()->click();
        d.udJPGSmoothing->downButton()->click();
        EXPECT_EQ(values.txtJPGSmoothing, QStringLiteral("1"));
        d.txtJPGSmoothing->setText(QStringLiteral("soft"));
        d.udJPGSmoothing->upButton()->click();
        EXPECT_EQ(values.txtJPGSmoothing, QStringLiteral("2")) << "steps from its own last position";
    });
}

// The size preview: the label follows a drag; a set value makes a thumbnail of what the engine
// holds; every opening refreshes it; the engine is left as it was.
TEST_F(OptionsTest, ThumbnailSizePreview)
{
    ImageEngine* engine = catalogue.display().viewEngine();
    open(3, [&](frmPreferences& d) {
        EXPECT_TRUE(d.Image1->pixmap().isNull()) << "an empty engine previews nothing";
        EXPECT_EQ(d.Image1->size(), QSize(100, 100));
    });

    ASSERT_TRUE(engine->setFileName(picture("wide.png", 400, 200, QColor(0, 0, 200))));
    open(3, [&](frmPreferences& d) {
        // A cell of the thumbnail size with the picture fitted in its middle.
        const QImage first = d.Image1->pixmap().toImage();
        ASSERT_EQ(first.size(), QSize(100, 100)) << "opening refreshes the preview";
        EXPECT_EQ(first.pixel(50, 50) & 0xFFFFFF, 0x0000C8u);
        EXPECT_NE(first.pixel(50, 5) & 0xFFFFFF, 0x0000C8u);
        d.sldThumbNailSize_Scroll(180);
        EXPECT_EQ(d.lblThumbNailSizeValue->text(), QStringLiteral("Size = 180"));
        EXPECT_EQ(values.sldThumbNailSize, 100) << "a drag alone sets nothing";
        d.sldThumbNailSize->setValue(200);
        EXPECT_EQ(d.lblThumbNailSizeValue->text(), QStringLiteral("Size = 200"));
        EXPECT_EQ(d.Image1->pixmap().size(), QSize(200, 200));
        EXPECT_EQ(d.Image1->size(), QSize(200, 200));
        const QImage flat = d.Image1->pixmap().toImage();
        d.chkThumbNailStyle->click();
        EXPECT_NE(d.Image1->pixmap().toImage(), flat) << "the raised style";
        EXPECT_EQ(engine->ThumbnailSize(), 0);
        EXPECT_EQ(engine->Appearance(), 0);
        EXPECT_EQ(engine->Picture().size(), QSize(400, 200));
    });
}

TEST_F(OptionsTest, StatisticsButtonOpensTheStatisticsWindow)
{
    int opened = 0;
    open(1, [&](frmPreferences& d) {
        d.cmdFileSummary->click(); // nothing provides the window yet: nothing happens
        catalogue.commands().add(command::ShowStatisticsWindow, [&] { ++opened; });
        d.cmdFileSummary->click();
    });
    catalogue.commands().remove(command::ShowStatisticsWindow);
    EXPECT_EQ(opened, 1);
}

TEST_F(OptionsTest, OkOnlyHidesAndKeepsTheValues)
{
    platform::ModalRunner<frmPreferences>::runner = nullptr;
    frmPreferences* d = options->preferencesWindow().get();
    QTimer::singleShot(0, d, [&] {
        EXPECT_TRUE(d->isVisible());
        d->chkFileType[2]->click();
        QTest::keyClick(d, Qt::Key_Escape); // no Cancel: Esc hides like OK
        EXPECT_FALSE(d->isVisible());
    });
    options->ShowPreferences(0);
    EXPECT_EQ(values.chkFileType[2], 0);
    QTimer::singleShot(0, d, [&] { d->cmdOK->click(); });
    options->ShowPreferences(0);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d, options->preferencesWindow().get());
    EXPECT_FALSE(d->chkFileType[2]->isChecked());
}
