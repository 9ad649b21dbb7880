#pragma once
// The one way the program writes its files.
//
// AtomicFile writes a new file beside the target and renames it over the target only when every
// byte is on disk: each write goes straight to the file (no buffer whose last flush could fail
// unseen) and is checked, and the commit syncs and checks again before the rename. On any failure
// the temporary file is removed at once, the target stays as it was, and reason() holds the
// system's own words for what went wrong ("No space left on device").
//
// The reports of the statistics scan are the one exception: whole records appended straight to
// an existing file (writing::AppendFile), for reports that must survive a crash of the program.
//
// AtomicFile is the toolkit's strings around the plain routines of FileWriting.h, which a program
// without the toolkit writes through too.
#include "FileWriting.h"

#include <QByteArrayView>
#include <QString>

class QImage;

namespace vv {

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    // A file neither committed nor cancelled is cancelled: the target stays as it was.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const QString& path() const { return path_; }

    // Creates the temporary file beside the target.
    bool open();
    // Writes all of bytes or fails; after a failure every later write and the commit fail too.
    bool write(QByteArrayView bytes);
    // Syncs the temporary file, checks it, and renames it over the target.
    bool commit();
    // Drops the temporary file; a reason given marks the file failed with it (an encoder that
    // gave up), unless it failed already.
    void cancel(const QString& reason = {});

    bool failed() const { return failed_; }
    bool committed() const { return committed_; }
    // Why the file could not be written; empty while nothing failed.
    const QString& reason() const { return reason_; }

private:
    bool fail(const QString& reason);
    bool failWithErrno(int error);

    QString path_;
    writing::AtomicWrite file_;
    bool failed_ = false;
    bool committed_ = false;
    QString reason_;
};

// The system's words for an error number ("No space left on device").
QString systemErrorText(int error);

// The whole file in one go: false with the reason when it could not be written; the target is
// then as it was and nothing is left beside it.
bool saveFileAtomically(const QString& path, QByteArrayView bytes, QString* reason = nullptr);

// Writes a picture in one of the toolkit's formats ("bmp") into an open file. The encoder's
// output goes through the file's checked writes; on failure the file is cancelled and its reason
// says why (the system's words when a write failed, else the encoder's).
bool writeImage(AtomicFile& file, const QImage& image, const char* format);

} // namespace vv
