// The full-screen window: the fitted picture centred on black, topmost, and every way out.
#include "DesktopFixture.h"
#include "EngineWindow.h"
#include "ImageEngine.h"
#include "PictureDisplay.h"
#include "PixelOps.h"
#include "frmSlideShowFullScreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QLabel>
#include <QScreen>

using namespace vv;
using vvtest::DesktopTest;

namespace {

// Each test drives the full-screen window of the desktop under test through `f()`, and measures
// the picture's place against `box()`, the size of the window's picture widget, which fills the
// whole window.
struct FullScreenTest : DesktopTest {
    frmSlideShowFullScreen* f() const { return desktop->fullScreen().get(); }
    QSize box() const { return f()->picImage->size(); }
    // Starts the full-screen show on a one-picture list.
    void startWith(const QString& path)
    {
        // Replaces the display list with this one picture, then starts the show through its menu
        // item, as a user would; the assertion stops the test if the window did not come up.
        fillDisplay(QStringList{path});
        click("mnuSlideShowFullScreen");
        ASSERT_TRUE(f()->isVisible());
    }
    QImage frame() const { return f()->grab().toImage(); }
};

bool isBlack(QRgb c)
{
    return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8;
}

} // namespace

TEST_F(FullScreenTest, TheWindowIsBorderlessTopmostBlackAndCoversTheMainWindowsScreen)
{
    startWith(picture("a.png"));
    const Qt::WindowFlags flags = f()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(f()->windowTitle().isEmpty());
    EXPECT_EQ(f()->geometry(), w->screen()->geometry());
    EXPECT_EQ(f()->picImage->geometry(), f()->rect());
    EXPECT_FALSE(f()->lblFileName->isVisible());
    EXPECT_FALSE(f()->cmdClose->isVisible());
}

TEST_F(FullScreenTest, PicturesAreFittedAndCentredOnBlack)
{
    // Before the window has been shown its picture widget may have no size yet, so the primary
    // screen's size stands in for the box the sizes below are built from.
    const QSize b = desktop->fullScreen().get()->picImage->size().isEmpty()
                        ? QGuiApplication::primaryScreen()->geometry().size()
                        : desktop->fullScreen().get()->picImage->size();
    const struct {
        int w, h;
    } sizes[] = {
        {b.width() * 2, b.height()},        // wider than the screen
        {b.width() / 2, b.height() * 3},    // taller
        {64, 48},                           // smaller: kept at its own size
        {65, 49},                           // an odd difference keeps its half pixel
        {b.width(), b.height()},            // exactly the screen
    };
    for (const auto& s : sizes) {
        const QString path = picture(QStringLiteral("s%1x%2.png").arg(s.w).arg(s.h), s.w, s.h, Qt::red);
        // The list is emptied before each start so the show runs on this one picture and not on
        // those of earlier rounds.
        w->LstRight->list()->clear();
        startWith(path);
        // The expected place is worked out with the same fitting and centring helpers, so this
        // checks that the window uses them on its own widget size, not their arithmetic.
        const QSize fitted = fitSize(s.w, s.h, box().width(), box().height());
        EXPECT_EQ(f()->picImage->imgRect(), centredIn(fitted, box().width(), box().height())) << s.w << "x" << s.h;
        EXPECT_LE(fitted.width(), box().width());
        EXPECT_LE(fitted.height(), box().height());
        if (s.w <= box().width() && s.h <= box().height()) {
            EXPECT_EQ(fitted, QSize(s.w, s.h));
        }

        // Black around the picture, the picture inside.
        const QImage img = frame();
        const QRect r = f()->picImage->imgRect().toAlignedRect();
        EXPECT_EQ(QColor(img.pixel(r.center())), QColor(Qt::red));
        // Each side is checked two pixels outside the picture only when that pixel lies inside the
        // frame; a picture exactly as wide as the box has its left edge at 0, so that side is
        // skipped.
        if (r.left() > 1) {
            EXPECT_TRUE(isBlack(img.pixel(r.left() - 2, r.center().y())));
        }
        if (r.top() > 1) {
            EXPECT_TRUE(isBlack(img.pixel(r.center().x(), r.top() - 2)));
        }
        if (r.right() < img.width() - 2) {
            EXPECT_TRUE(isBlack(img.pixel(r.right() + 2, r.center().y())));
        }
        if (r.bottom() < img.height() - 2) {
            EXPECT_TRUE(isBlack(img.pixel(r.center().x(), r.bottom() + 2)));
        }
        // The menu item toggles the show, so a second click ends it before the next size starts a
        // new one.
        click("mnuSlideShowFullScreen");
    }
}

TEST_F(FullScreenTest, HalfPixelsOfTheCentredPlaceAreKept)
{
    startWith(picture("odd.png", 65, 49));
    const QRectF r = f()->picImage->imgRect();
    // 65 is odd, so half of it is 32.5; with an 800-pixel-wide box the left edge is 367.5, not a
    // rounded 367 or 368.
    EXPECT_DOUBLE_EQ(r.left(), box().width() / 2.0 - 32.5);
    EXPECT_DOUBLE_EQ(r.top(), box().height() / 2.0 - 24.5);
}

TEST_F(FullScreenTest, EscEndsTheShowAndTheWindowGoes)
{
    fillDisplay(2);
    click("mnuSlideShowRunSlideShow");
    click("mnuSlideShowFullScreen");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f(), &esc);
    // Esc ends the full-screen show itself: the item goes unchecked with its start caption back,
    // and the slide timer stops.
    EXPECT_FALSE(f()->isVisible());
    EXPECT_FALSE(checked("mnuSlideShowFullScreen"));
    EXPECT_EQ(caption("mnuSlideShowFullScreen"), QStringLiteral("&Start Full Screen Slide Show"));
    EXPECT_FALSE(timer()->isActive());
    // The plain show's item keeps its state.
    EXPECT_TRUE(checked("mnuSlideShowRunSlideShow"));
}

TEST_F(FullScreenTest, AClickOrDoubleClickOnThePictureOrTheBlackEndsTheShow)
{
    startWith(picture("a.png"));
    // One point on the picture and one in the black corner, each tried with a release and with a
    // double click, four ways in all.
    const QPointF points[] = {f()->picImage->imgRect().center(), QPointF(2, 2)};
    for (const QPointF& at : points) {
        for (QEvent::Type type : {QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
            if (!f()->isVisible())
                click("mnuSlideShowFullScreen");
            ASSERT_TRUE(f()->isVisible());
            // The event goes to whichever child lies under the point, or to the window itself
            // where no child does.
            QWidget* target = f()->childAt(at.toPoint());
            if (!target)
                target = f();
            // A press comes first so the release or double click follows it on the same widget, as
            // real input would; the release carries no buttons still held.
            QMouseEvent press(QEvent::MouseButtonPress, target->mapFrom(f(), at), f()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent ev(type, target->mapFrom(f(), at), f()->mapToGlobal(at), Qt::LeftButton,
                           type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &ev);
            EXPECT_FALSE(f()->isVisible()) << int(type);
            EXPECT_FALSE(checked("mnuSlideShowFullScreen"));
        }
    }
}

TEST_F(FullScreenTest, ClosingTheWindowOnlyEverStopsTheShow)
{
    startWith(picture("a.png"));
    f()->close();
    EXPECT_FALSE(f()->isVisible());
    EXPECT_FALSE(checked("mnuSlideShowFullScreen"));
    // Closed again while no show runs: it must not start one.
    f()->show();
    f()->close();
    EXPECT_FALSE(checked("mnuSlideShowFullScreen"));
    EXPECT_FALSE(timer()->isActive());
    EXPECT_FALSE(f()->isVisible());
}

TEST_F(FullScreenTest, AnEmptyEngineLeavesTheWindowBlack)
{
    startWith(picture("a.png"));
    // An engine with no file name leaves nothing to draw: the redraw must give a null picture and
    // leave the frame black.
    catalogue.display().viewEngine()->setFileName(QString());
    show()->DrawFullScreenSlide();
    EXPECT_TRUE(f()->picImage->imgPicture().isNull());
    const QImage img = frame();
    EXPECT_TRUE(isBlack(img.pixel(img.width() / 2, img.height() / 2)));
}

TEST_F(FullScreenTest, AReducedViewDecodeIsDecodedAgainForTheScreen)
{
    // The main view holds a JPEG decoded for its small pane; the screen needs more of it.
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    QImage big(2400, 1800, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    ASSERT_TRUE(big.save(path, "JPEG"));
    startWith(path);
    ImageEngine* engine = catalogue.display().viewEngine();
    const QSize fitted = fitSize(2400, 1800, box().width(), box().height());
    // The pane is far smaller than the screen: the view's decode is a reduced one.
    ASSERT_TRUE(engine->isReduced());
    ASSERT_LT(engine->heldPicture().width(), fitted.width());
    const QImage shown = f()->picImage->imgPicture();
    EXPECT_GE(shown.width(), fitted.width());
    EXPECT_GE(shown.height(), fitted.height());
    EXPECT_LT(shown.width(), 2400); // still a reduced decode, not the full picture
}

TEST_F(FullScreenTest, EditedPicturesAreShownWithTheirEdits)
{
    startWith(picture("wide.png", 120, 60));
    ASSERT_TRUE(catalogue.display().viewEngine()->Rotate(1));
    // After a quarter turn the 120 x 60 picture is held as 60 x 120, so the fit is taken on the
    // turned size and the picture is not scaled.
    show()->DrawFullScreenSlide();
    const QSize fitted = fitSize(60, 120, box().width(), box().height());
    EXPECT_EQ(f()->picImage->imgRect().size(), QSizeF(fitted));
    EXPECT_EQ(f()->picImage->imgPicture().size(), QSize(60, 120));
}

TEST_F(FullScreenTest, ANewSizeOfTheWindowFitsTheFrameAgain)
{
    startWith(picture("a.png", 400, 300));
    f()->resize(200, 300);
    // Handles the pending resize so the picture widget has its new size before its place is
    // compared.
    QApplication::processEvents();
    const QSize fitted = fitSize(400, 300, f()->picImage->width(), f()->picImage->height());
    EXPECT_EQ(f()->picImage->imgRect(), centredIn(fitted, f()->picImage->width(), f()->picImage->height()));
}
