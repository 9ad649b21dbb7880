// Flips and turns from the Edit menu, the two colour dialogs, and edits surviving a redraw of
// the same entry.
#include "AdjustDialogs.h"
#include "PixelOps.h"
#include "SixPixels.h"
#include "StatusBar.h"
#include "ViewersFixture.h"
#include "platform/ModalRunner.h"

#include <QPushButton>
#include <QSlider>

using namespace vv;
using namespace vvtest;

namespace {


struct EditingTest : ViewersTest {
    std::function<void(AdjustDialog&)> inDialog;
    void SetUp() override
    {
        ViewersTest::SetUp();
        platform::ModalRunner<AdjustDialog>::runner = [this](AdjustDialog& d) {
            if (inDialog)
                inDialog(d);
        };
    }
    void TearDown() override
    {
        platform::ModalRunner<AdjustDialog>::runner = nullptr;
        ViewersTest::TearDown();
    }
    QImage pane() const { return w->Picture1->image1Picture(); }
};

} // namespace

// Each pair of menu commands edits the shown picture as the edit list says, in the pane and in
// the full picture alike; the commands record exactly the operations chosen.
TEST_F(EditingTest, FlipsAndTurnsFromTheMenuInEveryPair)
{
    const QString path = picture(QStringLiteral("six.png"), sixPixels());
    show({path});
    struct Command { const char* item; EditList::Kind kind; };
    const Command commands[] = {{"mnuEditFlipHorizontal", EditList::Kind::FlipHorizontal},
                                {"mnuEditFlipVertical", EditList::Kind::FlipVertical},
                                {"mnuEditRotate90", EditList::Kind::TurnClockwise},
                                {"mnuEditRotate270", EditList::Kind::TurnAnticlockwise}};
    for (const Command& a : commands) {
        for (const Command& b : commands) {
            catalogue.display().LoadPictureIntoView(path); // from the file again
            click(a.item);
            click(b.item);
            const std::string what = std::string(a.item) + " then " + b.item;
            ASSERT_EQ(view()->edits().operations().size(), 2u) << what;
            EXPECT_EQ(view()->edits().operations()[0].kind, a.kind) << what;
            EXPECT_EQ(view()->edits().operations()[1].kind, b.kind) << what;
            const QImage want = view()->edits().apply(sixPixels());
            EXPECT_EQ(pane().convertToFormat(QImage::Format_RGB32), want) << what;
            EXPECT_EQ(view()->editedFullPicture().convertToFormat(QImage::Format_RGB32), want) << what;
            EXPECT_EQ(view()->ImageWidth(), want.width()) << what;
        }
    }
    // The flip leaves the scale mode as it found it, and a bitmap's surface takes its size.
    view()->setScaleMode(ImageEngine::Pixels);
    click("mnuEditFlipHorizontal");
    EXPECT_EQ(view()->ScaleMode(), int(ImageEngine::Pixels));
    EXPECT_TRUE(view()->AutoRedraw());
    EXPECT_TRUE(view()->AutoSize());
}

// 180 degrees is two quarter turns; the toolbar's "rotate" is the 90-degree item; a quarter turn
// of a wide picture is fitted to the pane afresh (portrait), not stretched into the old extent.
TEST_F(EditingTest, QuarterTurnsRefitTheShownPicture)
{
    const QString path = picture(QStringLiteral("wide.png"), quadrants(300, 100));
    show({path});
    const QRectF before = w->Picture1->image1Rect();
    ASSERT_GT(before.width(), before.height());
    w->Toolbar1_ButtonClick(QStringLiteral("rotate"));
    const QRectF turned = w->Picture1->image1Rect();
    EXPECT_LT(turned.width(), turned.height());
    EXPECT_EQ(pane().pixel(pane().width() - 1, 0), qRgb(255, 0, 0)); // red went to the top-right
    click("mnuEditRotate180");
    EXPECT_EQ(pane().pixel(0, pane().height() - 1), qRgb(255, 0, 0));
    ASSERT_EQ(view()->edits().operations().size(), 3u);
    click("mnuEditRotate90");
    EXPECT_EQ(pane().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(messages.isEmpty());
}

// With nothing to turn (the file cannot be read) the specified message comes, and nothing moves.
TEST_F(EditingTest, ARefusedTurnSaysSoAndChangesNothing)
{
    const QString bad = file(QStringLiteral("bad.png"), "not a picture at all");
    show({bad});
    const QString status = w->StatusBar1->panelText(2);
    click("mnuEditRotate90");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("This type of file cannot be rotated!"));
    EXPECT_EQ(messages[0].title, QStringLiteral("Error while trying to rotate image"));
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(w->StatusBar1->panelText(2), status);
    click("mnuEditFlipVertical"); // nothing held: nothing to flip, nothing said
    EXPECT_EQ(messages.size(), 1);
}

// A resize, a zoom step and the stretch option draw the same entry again with its edits; showing
// another entry, and coming back, starts from the file.
TEST_F(EditingTest, EditsSurviveARedrawOfTheSameEntryOnly)
{
    const QString a = picture(QStringLiteral("a.png"), quadrants(120, 60));
    const QString b = picture(QStringLiteral("b.png"), quadrants(60, 60));
    show({a, b});
    click("mnuEditRotate90");
    click("mnuEditFlipHorizontal");
    const EditList edits = view()->edits();

    w->resize(w->width() + 120, w->height() + 60);
    settle();
    EXPECT_EQ(view()->edits(), edits) << "after a resize";
    EXPECT_EQ(pane().pixel(0, 0), qRgb(255, 0, 0)) << "turned and flipped: red top-left again";
    EXPECT_LT(w->Picture1->image1Rect().width(), w->Picture1->image1Rect().height());
    w->Toolbar1_ButtonClick(QStringLiteral("zoominc"));
    EXPECT_EQ(view()->edits(), edits) << "after a zoom step";
    state().preferences.chkStretch = 1;
    catalogue.display().DrawPicture(state().CurrentFile, 0, catalogue.display().GetZoomFactor());
    EXPECT_EQ(view()->edits(), edits) << "with the stretch option";
    EXPECT_EQ(view()->editedFullPicture().size(), QSize(60, 120));

    w->LstRight->setCurrentRow(1);
    EXPECT_FALSE(view()->hasEdits());
    w->LstRight->setCurrentRow(0);
    EXPECT_FALSE(view()->hasEdits());
    EXPECT_EQ(view()->editedFullPicture().size(), QSize(120, 60));
}

// Every slider change starts from the file: red 30 and then green -20 is both applied once to the
// picture as loaded; an earlier turn is dropped. OK shows the result in the main window.
TEST_F(EditingTest, ColourBalanceAdjustsTheFileAfreshAndOkShowsIt)
{
    const QString path = picture(QStringLiteral("grey.png"), [] {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(qRgb(100, 100, 100));
        img.setPixel(0, 0, qRgb(200, 10, 60));
        return img;
    }());
    show({path});
    click("mnuEditRotate90");
    inDialog = [&](AdjustDialog& d) {
        auto& dlg = static_cast<frmAdjustColorBalance&>(d);
        EXPECT_EQ(dlg.imgOriginal->pixmap().size(), QSize(AdjustDialog::kPreviewSide, AdjustDialog::kPreviewSide));
        dlg.HScroll3[0]->setValue(30);
        dlg.HScroll3[1]->setValue(-20);
        EXPECT_EQ(dlg.lblRedBalance->text(), QStringLiteral("30"));
        EXPECT_EQ(dlg.lblGreenBalance->text(), QStringLiteral("-20"));
        EXPECT_EQ(dlg.lblBlueBalance->text(), QStringLiteral("0"));
        EXPECT_EQ(view()->ImageWidth(), 40) << "the turn is dropped by the reload";
        EXPECT_EQ(view()->Picture().pixel(5, 5), qRgb(176, 49, 100));
        EXPECT_EQ(view()->Picture().pixel(0, 0), qRgb(255, 0, 60));
        EXPECT_NE(pane().size(), view()->Picture().size()) << "the main window waits for OK";
        dlg.Command2->click();
    };
    w->Toolbar1_ButtonClick(QStringLiteral("color"));
    EXPECT_EQ(pane().pixel(5, 5), qRgb(176, 49, 100));
    ASSERT_EQ(view()->edits().operations().size(), 1u);
    EXPECT_EQ(view()->edits().operations()[0].table, colorBalanceTable(30, -20, 0));
    EXPECT_EQ(view()->editedFullPicture().pixel(5, 5), qRgb(176, 49, 100));

    // Reopened after OK: the sliders keep their places, both previews show the main window.
    inDialog = [&](AdjustDialog& d) {
        auto& dlg = static_cast<frmAdjustColorBalance&>(d);
        EXPECT_EQ(dlg.HScroll3[0]->value(), 30);
        EXPECT_EQ(dlg.HScroll3[1]->value(), -20);
        EXPECT_EQ(dlg.imgOriginal->pixmap().toImage().pixel(70, 70), qRgb(176, 49, 100));
        d.reject();
    };
    click("mnuEditImageColorBalances");
}

// Brightness alone still applies the contrast slider's value after it; Reset with every slider
// at 0 touches nothing; dragging a thumb moves only its label.
TEST_F(EditingTest, BrightnessThenContrastResetAndDragging)
{
    const QString path = picture(QStringLiteral("flat.png"), [] {
        QImage img(30, 30, QImage::Format_RGB32);
        img.fill(qRgb(100, 150, 200));
        return img;
    }());
    show({path});
    inDialog = [&](AdjustDialog& d) {
        auto& dlg = static_cast<frmAdjustContrastandBrightness&>(d);
        dlg.HScroll2->setValue(20);
        dlg.HScroll1->setValue(10);
        const ColourTable both = brightnessTable(10).then(contrastTable(20));
        EXPECT_EQ(view()->Picture().pixel(3, 3), qRgb(both.red[100], both.green[150], both.blue[200]));
        EXPECT_EQ(dlg.lblBrightness->text(), QStringLiteral("10"));
        EXPECT_EQ(dlg.lblContrast->text(), QStringLiteral("20"));

        dlg.HScroll1->setSliderDown(true);
        dlg.HScroll1->setSliderPosition(-40);
        EXPECT_EQ(dlg.lblBrightness->text(), QStringLiteral("-40"));
        EXPECT_EQ(view()->Picture().pixel(3, 3), qRgb(both.red[100], both.green[150], both.blue[200]));
        dlg.HScroll1->setSliderDown(false); // released: now it adjusts
        const ColourTable after = brightnessTable(-40).then(contrastTable(20));
        EXPECT_EQ(view()->Picture().pixel(3, 3), qRgb(after.red[100], after.green[150], after.blue[200]));

        dlg.Command1->click();
        EXPECT_EQ(view()->Picture().pixel(3, 3), qRgb(100, 150, 200));
        EXPECT_EQ(dlg.lblBrightness->text(), QStringLiteral("0"));
        dlg.Command2->click();
    };
    click("mnuEditImageContrast");

    // All at 0: Reset reloads nothing, so a turn made since stays.
    click("mnuEditRotate90");
    inDialog = [&](AdjustDialog& d) {
        static_cast<frmAdjustContrastandBrightness&>(d).Command1->click();
        EXPECT_EQ(view()->edits().operations().size(), 1u);
        d.reject();
    };
    w->Toolbar1_ButtonClick(QStringLiteral("bright"));
    EXPECT_EQ(view()->edits().operations().size(), 1u);
}

// The close box puts back what the engine held when the dialog opened, leaves the main window
// as it was, and unloads the dialog: the next opening starts at 0.
TEST_F(EditingTest, TheCloseBoxRestoresTheEngineAndUnloads)
{
    const QString path = picture(QStringLiteral("q.png"), quadrants(50, 30));
    show({path});
    click("mnuEditRotate270");
    const EngineState before = view()->state();
    const QImage shown = pane();
    inDialog = [&](AdjustDialog& d) {
        auto& dlg = static_cast<frmAdjustColorBalance&>(d);
        dlg.HScroll3[2]->setValue(-60);
        EXPECT_FALSE(view()->edits() == before.edits);
        d.reject();
    };
    click("mnuEditImageColorBalances");
    settle();
    EXPECT_FALSE(viewers.colorBalance.isLoaded());
    EXPECT_EQ(view()->edits(), before.edits);
    EXPECT_EQ(view()->Picture(), before.picture);
    EXPECT_EQ(pane(), shown);
    inDialog = [&](AdjustDialog& d) {
        EXPECT_EQ(static_cast<frmAdjustColorBalance&>(d).HScroll3[2]->value(), 0);
        EXPECT_EQ(static_cast<frmAdjustColorBalance&>(d).lblBlueBalance->text(), QStringLiteral("0"));
        d.reject();
    };
    click("mnuEditImageColorBalances");
}

// A close without OK puts back what the engine held at the opening only while it still holds
// the dialog's own load: after a slide-show step under the dialog (even one that comes back to the
// same file) the engine keeps the entry the window shows, and Save Image As proposes and writes
// that entry.
TEST_F(EditingTest, TheCloseBoxLeavesAnotherLoadAlone)
{
    const QString a = picture(QStringLiteral("first.png"), quadrants(60, 40));
    const QString b = picture(QStringLiteral("second.png"), 50, 50, Qt::magenta);
    struct Case {
        const char* name;
        std::function<void(frmAdjustColorBalance&)> inside;
        QString shown;
    };
    const Case cases[] = {
        {"the show steps, then a slider moves",
         [this](frmAdjustColorBalance& d) {
             catalogue.display().NextPicture();
             d.HScroll3[0]->setValue(40);
         },
         b},
        {"a slider moves, then the show steps",
         [this](frmAdjustColorBalance& d) {
             d.HScroll3[0]->setValue(40);
             catalogue.display().NextPicture();
         },
         b},
        {"the show steps twice, back to the same file",
         [this](frmAdjustColorBalance& d) {
             d.HScroll3[0]->setValue(40);
             catalogue.display().NextPicture();
             catalogue.display().NextPicture();
         },
         a},
    };
    for (const Case& c : cases) {
        show({a, b});
        click("mnuEditRotate90"); // what a close over the opening's load would put back
        inDialog = [&](AdjustDialog& d) {
            c.inside(static_cast<frmAdjustColorBalance&>(d));
            d.reject();
        };
        click("mnuEditImageColorBalances");
        settle();
        ASSERT_EQ(state().CurrentFile, c.shown) << c.name;
        EXPECT_EQ(view()->FileName(), c.shown) << c.name;
        EXPECT_FALSE(view()->hasEdits()) << c.name;
        EXPECT_EQ(view()->heldPicture().convertToFormat(QImage::Format_RGB32), QImage(c.shown).convertToFormat(QImage::Format_RGB32))
            << c.name;

        dialogs.clear();
        const QString out = dir.filePath(QStringLiteral("saved.bmp"));
        answerSave(out, 1);
        click("mnuFileSaveImageAs");
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].fileName, c.shown == a ? QStringLiteral("First") : QStringLiteral("Second")) << c.name;
        EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32), QImage(c.shown).convertToFormat(QImage::Format_RGB32)) << c.name;
    }
    EXPECT_TRUE(messages.isEmpty());
}

// The dialogs' captions and bands, as the user sees them.
TEST_F(EditingTest, DialogCaptions)
{
    EXPECT_EQ(viewers.colorBalance.get()->windowTitle(), QStringLiteral("Image Color Balance Adjustment"));
    EXPECT_EQ(viewers.colorBalance.get()->TitleBand->text(), QStringLiteral("Color Balance"));
    EXPECT_EQ(viewers.contrastAndBrightness.get()->windowTitle(),
              QStringLiteral("Image Brightness and Contrast Adjustment"));
    EXPECT_EQ(viewers.contrastAndBrightness.get()->TitleBand->text(), QStringLiteral("Brightness and Contrast"));
    const QSlider* s = viewers.colorBalance.get()->HScroll3[1];
    EXPECT_EQ(s->minimum(), -100);
    EXPECT_EQ(s->maximum(), 100);
    EXPECT_EQ(s->pageStep(), 5);
}
