/*
 * Carries out Save Image As and Save Thumbnail for Viewers, plus the name and JPEG-setting helpers
 * they use. Each command first copies the view engine's state, asks for a file name through the
 * platform Save dialog, then rebuilds the full picture from that copy and writes it with
 * writePicture, warning the user on any failure. Engine settings (auto-redraw, JPEG dither and
 * options, thumbnail look) are switched for the save and reset afterwards. The main window and
 * engine are held through QPointer because the program may exit while a dialog or event yield is
 * in progress.
 */
#include "SavePicture.h"

#include "AppState.h"
#include "Dekora2.h"
#include "ImageEngine.h"
#include "Paths.h"
#include "PictureDisplay.h"
#include "PictureFiles.h"
#include "PixelOps.h"
#include "Startup.h"
#include "Viewers.h"
#include "platform/Dialogs.h"
#include "platform/FileDialog.h"
#include "platform/Yield.h"
#include "preferences/PreferenceValues.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace vv {

namespace {

void tell(QWidget* parent, const QString& text)
{
    platform::messageBox(parent, {text, QMessageBox::Warning, QMessageBox::Ok});
}

void tellSaveFailed(QWidget* parent, const QString& path, const QString& reason)
{
    tell(parent, QStringLiteral("The picture could not be saved as %1").arg(fileAndReason(path, reason)));
}

// A whole number from 1 to 100, blanks around it allowed.
int settingValue(const QString& text)
{
    // At most three digits, so "1000" fails the match; a match outside 1..100, such as "0" or
    // "250", also gives 0, the value that marks a bad box.
    static const QRegularExpression digits(QStringLiteral("^\\s*([0-9]{1,3})\\s*$"));
    const QRegularExpressionMatch m = digits.match(text);
    const int v = m.hasMatch() ? m.captured(1).toInt() : 0;
    return v >= 1 && v <= 100 ? v : 0;
}

QString refusalFor(const char* box, const QString& text)
{
    return QStringLiteral("The \"%1\" box must hold a whole number from 1 to 100 (it holds \"%2\"); the picture was not saved.")
        .arg(QString::fromLatin1(box), text);
}

// The state the command acts on, taken when it starts; empty (with a message) when nothing is held.
bool takeSnapshot(QWidget* parent, const ImageEngine* view, EngineState& state)
{
    // The state is assigned into the caller's local object, so the save works from the picture as
    // it was when the command began.
    state = view->state();
    if (state.picture.isNull()) {
        tell(parent, QStringLiteral("There is no picture to save."));
        return false;
    }
    return true;
}

// The Save dialog both commands show (a BMP default extension, an overwrite prompt).
platform::FileDialogAnswer askWhereToSave(const AppState& state, QWidget* parent, const QString& title,
                                          const QStringList& filters, const QString& proposed)
{
    platform::FileDialogRequest request;
    request.save = true;
    request.title = title;
    request.filters = filters;
    request.defaultSuffix = QStringLiteral("BMP");
    request.fileName = proposed;
    platform::FileDialogAnswer answer = platform::showFileDialog(parent, request);
    if (state.exitRequested)
        answer.accepted = false; // the program ended while the dialog was up
    return answer;
}

} // namespace

QString proposedImageName(const QString& currentFile)
{
    // A current file ending in "Sunset.jpg" gives "Sunset"; trimmed drops blanks that stood before
    // the dot.
    return withoutLastExtension(FileNameOnly(currentFile)).trimmed();
}

QString proposedThumbnailName(const QString& currentFile)
{
    return QStringLiteral("tbn_") + proposedImageName(currentFile) + QStringLiteral(".BMP");
}

QString jpegTargetName(const QString& chosen)
{
    const QFileInfo fi(chosen);
    // A ".jpg" suffix in any case keeps the chosen name; "Photo.bmp" and "Photo" both become
    // "Photo.JPG".
    if (fi.suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
        return chosen;
    QString drive, folder, name;
    SplitPath(chosen, drive, folder, name);
    return folder + withoutLastExtension(name).trimmed() + QStringLiteral(".JPG");
}

JpegSaveSettings jpegSaveSettings(const PreferenceValues& values)
{
    JpegSaveSettings s;
    // Only a check value of exactly 1 turns optimisation on.
    s.options.optimize = values.chkJPGOptimize == 1;
    s.options.quality = settingValue(values.txtJPGQuality);
    s.options.smoothing = settingValue(values.txtJPGSmoothing);
    // A dither choice outside 0..2 goes to the nearest end: 5 becomes 2, -1 becomes 0.
    s.ditherMethod = std::clamp(values.optJPGDitherSaving, 0, 2);
    // Quality is checked first, so when both boxes are bad only the quality box is named.
    if (s.options.quality == 0)
        s.refusal = refusalFor("JPG Save Quality", values.txtJPGQuality);
    else if (s.options.smoothing == 0)
        s.refusal = refusalFor("JPG Smoothing", values.txtJPGSmoothing);
    return s;
}

void Viewers::SaveImageAs()
{
    // The exit may unload the main window while a dialog of this command is up.
    const QPointer<QWidget> main = &main_;
    EngineState snapshot;
    if (!takeSnapshot(main, display_.viewEngine(), snapshot))
        return;
    const platform::FileDialogAnswer answer =
        askWhereToSave(state_, main, QStringLiteral("Save Image As"),
                       {QStringLiteral("Bitmap Files (*.BMP)"), QStringLiteral("JPEG Format (*.JPG)")},
                       proposedImageName(state_.CurrentFile));
    if (!answer.accepted)
        return;
    QPointer<ImageEngine> engine = display_.viewEngine();

    // filterIndex counts from 1 in the order of the filters passed above: 1 is BMP, 2 is JPEG; any
    // other value does nothing.
    if (answer.filterIndex == 1) {
        engine->setAutoRedraw(true);
        const QImage picture = snapshot.fullPicture(engine->jpegDecodeOptions());
        // This preset text is the message when the picture cannot be rebuilt; a failing
        // writePicture replaces it with its own reason.
        QString error = QStringLiteral("its file can no longer be read");
        if (picture.isNull() || !writePicture(picture, answer.fileName, PictureFormat::Bmp, {}, &error))
            tellSaveFailed(main, answer.fileName, error);
        else if (engine)
            display_.viewFileWritten(answer.fileName, &snapshot);
        if (engine)
            engine->setAutoRedraw(false);
        return;
    }
    if (answer.filterIndex != 2)
        return;

    const QString target = jpegTargetName(answer.fileName);
    // The dialog asked about the name it was given; a file of the new name gets the same question.
    if (target != answer.fileName && QFileInfo::exists(target)
        && platform::messageBox(main,
                                {QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target),
                                 QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No})
               != QMessageBox::Yes)
        return;
    const JpegSaveSettings settings = jpegSaveSettings(state_.preferences);
    if (!settings.refusal.isEmpty()) {
        tell(main, settings.refusal);
        return;
    }
    // The questions above run dialogs, during which the engine may be deleted; nothing is changed
    // or written then.
    if (!engine)
        return;
    // The display's dither method is remembered and put back at the end; optimise, quality and
    // smoothing are not restored.
    const int displayDither = engine->JpegDitherMethod();
    engine->setJpegDitherMethod(settings.ditherMethod);
    engine->setJpegOptimize(settings.options.optimize);
    engine->setJpegQuality(settings.options.quality);
    engine->setJpegSmoothing(settings.options.smoothing);
    engine->setAutoRedraw(true);
    // The picture as the save's decoding options give it (the dither method chosen for saving).
    const QImage picture = snapshot.fullPicture(engine->jpegDecodeOptions());
    QString error = QStringLiteral("its file can no longer be read");
    // jpegSaveOptions is read after the setters above, so the write uses the settings just
    // checked.
    if (picture.isNull() || !writePicture(picture, target, PictureFormat::Jpeg, engine->jpegSaveOptions(), &error))
        tellSaveFailed(main, target, error);
    else
        display_.viewFileWritten(target, &snapshot);
    engine->setAutoRedraw(false);
    engine->setJpegDitherMethod(displayDither);
}

void Viewers::SaveThumbnail()
{
    // The exit may unload the main window while a dialog of this command is up.
    const QPointer<QWidget> main = &main_;
    EngineState snapshot;
    if (!takeSnapshot(main, display_.viewEngine(), snapshot))
        return;
    const platform::FileDialogAnswer answer = askWhereToSave(
        state_, main, QStringLiteral("Save Thumbnail Of Current Image"), {QStringLiteral("Bitmap Files (*.BMP)")},
        proposedThumbnailName(state_.CurrentFile));
    if (!answer.accepted)
        return;
    QPointer<ImageEngine> engine = display_.viewEngine();
    const PreferenceValues& values = state_.preferences;
    // Only a style value of 1 gives the raised look; the same flag sets the engine's appearance
    // and makeThumbnail's style.
    const bool raised = values.chkThumbNailStyle == 1;
    const int size = values.sldThumbNailSize;
    engine->setAppearance(raised ? 1 : 0);
    engine->setThumbnailSize(size);
    // Events run here, so the program may end meanwhile; the QPointer then reads null.
    platform::yieldToEvents();
    if (!engine)
        return; // the program ended meanwhile
    const QImage picture = snapshot.fullPicture(engine->jpegDecodeOptions());
    QString error = QStringLiteral("its file can no longer be read");
    if (picture.isNull() || !writePicture(makeThumbnail(picture, size, raised), answer.fileName, PictureFormat::Bmp, {}, &error))
        tellSaveFailed(main, answer.fileName, error);
    else
        display_.viewFileWritten(answer.fileName, nullptr); // a thumbnail is not the picture held
    // Both are reset to 0 after either outcome, not to the values they held before.
    engine->setThumbnailSize(0);
    engine->setAppearance(0);
}

} // namespace vv
