#pragma once
#include <QByteArray>
#include <QImage>
#include <QMimeData>

namespace vv {

class AppState;
class CommandTable;
class Dekora2;
class PictureDisplay;

class Clipboard {
public:
    // Registers the Edit and Picture menus' copy commands and the toolbar key "Copy".
    Clipboard(AppState& state, Dekora2& main, PictureDisplay& display, CommandTable& commands);
    // Puts the display list's selected path on the clipboard as text.
    void CopyPictureLink();
    // Puts the shown picture on the clipboard.
    void CopyPictureToClipboard();

private:
    void complain(const char* text);

    AppState& state_;
    Dekora2& main_;
    PictureDisplay& display_;
};

// A picture on the clipboard, offered as PNG and BMP only. A paste prepares its type on the
// window's thread while the other program waits, so every type offered is a quick one: the PNG
// is written without compression (a paste costs about one copy of the picture, where a
// compressed PNG of a 24-megapixel photo takes seconds). The program's own paste takes the
// picture itself.
class PictureMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit PictureMimeData(const QImage& picture);
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QImage picture_;
};

} // namespace vv
