/*
 * Sets the desktop wallpaper by choosing a backend, then handing the bitmap to that desktop's own
 * tool. The backend comes from the test override, the environment variable, XDG_CURRENT_DESKTOP
 * or, outside Wayland, X11. applyWallpaper checks the bitmap and, for desktops that cache by path,
 * swaps in an alternating copy. It then dispatches to gsettings, xfconf-query, a Plasma script
 * over D-Bus or the root-window drawer. SystemParametersInfoA wraps it, taking the style from the
 * registry store and optionally recording the path. The shared state is the two function-local
 * override statics and alternateCopy's last-used name, each living for the whole process.
 */
#include "Wallpaper.h"

#include "AtomicFile.h"
#include "RegistryStore.h"
#include "WallpaperX11.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vv::platform {

namespace {

// A function-local static, so the override lasts for the process; an empty optional means no
// backend is forced.
std::optional<WallpaperBackend>& backendOverride()
{
    static std::optional<WallpaperBackend> forced;
    return forced;
}

// An empty std::function until a test sets one; applyKde tests it for truth and otherwise makes
// the real D-Bus call.
PlasmaScriptCall& plasmaCallOverride()
{
    static PlasmaScriptCall call;
    return call;
}

// ---- running the desktops' own tools -------------------------------------------------------

struct RunResult {
    // True only when the program was found, started within 10 s, finished within 15 s, exited
    // normally and returned code 0; output keeps standard output even when ok is false.
    bool ok = false;
    QByteArray output;
    QString error;
};

RunResult run(const QString& program, const QStringList& args)
{
    RunResult r;
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        r.error = QStringLiteral("%1 was not found").arg(program);
        return r;
    }
    QProcess p;
    p.setProgram(exe);
    p.setArguments(args);
    // Standard input is the null device, so a tool that reads input sees end of file at once
    // instead of blocking until the timeout.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) {
        r.error = QStringLiteral("%1 could not be started").arg(program);
        return r;
    }
    if (!p.waitForFinished(15000)) {
        // A program that outlives the timeout is killed, then given a further second so the
        // process is reaped before the QProcess goes out of scope.
        p.kill();
        p.waitForFinished(1000);
        r.error = QStringLiteral("%1 did not answer").arg(program);
        return r;
    }
    r.output = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Only the first line of the trimmed standard error is kept, so a failure reads as one
        // line such as "gsettings failed: " followed by that line.
        QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
        r.error = why.isEmpty() ? QStringLiteral("%1 failed").arg(program)
                                : QStringLiteral("%1 failed: %2").arg(program, why);
        return r;
    }
    r.ok = true;
    return r;
}

// Runs the calls in order and stops at the first failure, whose reason goes to *error (which must
// not be null); calls that already ran stay applied, and an empty list succeeds.
bool runAll(const QString& program, const QList<QStringList>& calls, QString* error)
{
    for (const QStringList& args : calls) {
        const RunResult r = run(program, args);
        if (!r.ok) {
            *error = r.error;
            return false;
        }
    }
    return true;
}

QString fileUrl(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
}

// gsettings reads its value as a GVariant text; quoting it ourselves keeps any path a plain string.
QString gvariantString(const QString& text)
{
    // Backslashes and single quotes are escaped and the whole is wrapped in single quotes; for
    // example it's becomes 'it\'s'.
    QString out = QStringLiteral("'");
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('\'');
}

// ---- gsettings desktops ----------------------------------------------------------------------

QString gnomeOption(const QString& path, WallpaperStyle style)
{
    // An empty path gives "none", the removal setting; Centered and any value outside the enum
    // fall out of the switch to "centered".
    if (path.isEmpty())
        return QStringLiteral("none");
    switch (style) {
    case WallpaperStyle::Stretched: return QStringLiteral("stretched");
    case WallpaperStyle::Tiled: return QStringLiteral("wallpaper");
    case WallpaperStyle::Centered: break;
    }
    return QStringLiteral("centered");
}

// The picture-options call comes first so the style and picture change together. A removal sets
// only picture-options "none" and leaves picture-uri as it was. Cinnamon passes false for
// darkKeyPossible and never asks for the dark key.
bool applyGnome(const QString& schema, bool darkKeyPossible, const QString& path, WallpaperStyle style,
                QString* error)
{
    const QString set = QStringLiteral("set");
    QList<QStringList> calls;
    calls << QStringList{set, schema, QStringLiteral("picture-options"), gvariantString(gnomeOption(path, style))};
    if (!path.isEmpty()) {
        const QString uri = gvariantString(fileUrl(path));
        calls << QStringList{set, schema, QStringLiteral("picture-uri"), uri};
        if (darkKeyPossible) {
            // The dark-style picture exists from GNOME 42 on; without it the dark style keeps the old one.
            const RunResult keys = run(QStringLiteral("gsettings"), {QStringLiteral("list-keys"), schema});
            if (!keys.ok) {
                *error = keys.error;
                return false;
            }
            // The listing is compared line by line as whole key names, so a key that merely
            // contains "picture-uri-dark" does not match.
            if (QString::fromUtf8(keys.output).split(QLatin1Char('\n')).contains(QStringLiteral("picture-uri-dark")))
                calls << QStringList{set, schema, QStringLiteral("picture-uri-dark"), uri};
        }
    }
    return runAll(QStringLiteral("gsettings"), calls, error);
}

// MATE has no "none" option: a removal sets picture-filename to the empty quoted string '' and
// leaves picture-options alone, while a new picture sets the options before the file name.
bool applyMate(const QString& path, WallpaperStyle style, QString* error)
{
    const QString set = QStringLiteral("set");
    const QString schema = QStringLiteral("org.mate.background");
    QList<QStringList> calls;
    if (!path.isEmpty())
        calls << QStringList{set, schema, QStringLiteral("picture-options"), gvariantString(gnomeOption(path, style))};
    calls << QStringList{set, schema, QStringLiteral("picture-filename"), gvariantString(path)};
    return runAll(QStringLiteral("gsettings"), calls, error);
}

// ---- KDE Plasma --------------------------------------------------------------------------------

bool callPlasmaOverDBus(const QString& script, QString* error)
{
    // The call blocks for up to 15 s. Any answer other than a reply message, whether an error or a
    // timeout, fails with that message's error text.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *error = QStringLiteral("No session bus to reach Plasma");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                                       QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 15000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = QStringLiteral("Plasma refused the wallpaper: %1").arg(reply.errorMessage());
        return false;
    }
    return true;
}

QString plasmaScript(const QString& path, WallpaperStyle style)
{
    QString body;
    if (path.isEmpty()) {
        body = QStringLiteral("    d.wallpaperPlugin = \"org.kde.color\";\n");
    } else {
        const int fillMode = style == WallpaperStyle::Stretched ? 0 : style == WallpaperStyle::Tiled ? 3 : 6;
        // The URL goes through javaScriptStringLiteral, so the script keeps one literal however
        // the path is spelled.
        body = QStringLiteral("    d.wallpaperPlugin = \"org.kde.image\";\n"
                              "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                              "    d.writeConfig(\"Image\", %1);\n"
                              "    d.writeConfig(\"FillMode\", %2);\n")
                   .arg(javaScriptStringLiteral(fileUrl(path)))
                   .arg(fillMode);
    }
    return QStringLiteral("var all = desktops();\n"
                          "for (var i = 0; i < all.length; i++) {\n"
                          "    var d = all[i];\n")
        + body + QStringLiteral("}\n");
}

bool applyKde(const QString& path, WallpaperStyle style, QString* error)
{
    const QString script = plasmaScript(path, style);
    // A test replacement receives exactly the script that would go to Plasma, and its answer is
    // returned unchanged.
    if (plasmaCallOverride())
        return plasmaCallOverride()(script, error);
    return callPlasmaOverDBus(script, error);
}

// ---- XFCE --------------------------------------------------------------------------------------

bool applyXfce(const QString& path, WallpaperStyle style, QString* error)
{
    const QString program = QStringLiteral("xfconf-query");
    const QString channel = QStringLiteral("xfce4-desktop");
    // Every property of the channel is listed first. The listing shows which backdrops exist and
    // which properties need creating rather than just setting.
    const RunResult list = run(program, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    if (!list.ok) {
        *error = list.error;
        return false;
    }
    // One backdrop per monitor and workspace, each named by the folder of its properties.
    QStringList props, backdrops;
    for (const QString& line : QString::fromUtf8(list.output).split(QLatin1Char('\n'))) {
        const QString prop = line.trimmed();
        if (!prop.startsWith(QLatin1String("/backdrop/")))
            continue;
        props << prop;
        // Both leaves are checked and the base is deduplicated. For example,
        // ".../workspace0/last-image" and ".../workspace0/image-style" yield the one backdrop
        // "/backdrop/screen0/monitor0/workspace0", and a backdrop with only one of them still
        // counts.
        for (const QLatin1String leaf : {QLatin1String("/last-image"), QLatin1String("/image-style")})
            if (prop.endsWith(leaf)) {
                const QString base = prop.chopped(leaf.size());
                if (!backdrops.contains(base))
                    backdrops << base;
            }
    }
    if (backdrops.isEmpty()) {
        *error = QStringLiteral("The XFCE desktop lists no backdrops");
        return false;
    }
    // A removal gives style 0 and leaves last-image unchanged; otherwise Stretched is 3, Tiled is
    // 2 and anything else is 1.
    int styleValue = 0;
    if (!path.isEmpty())
        styleValue = style == WallpaperStyle::Stretched ? 3 : style == WallpaperStyle::Tiled ? 2 : 1;
    auto setter = [&](const QString& prop, const QString& type, const QString& value) {
        QStringList args{QStringLiteral("-c"), channel, QStringLiteral("-p"), prop};
        // xfconf-query can set only a listed property; one not in the listing is created with -n
        // and given its type with -t.
        if (!props.contains(prop))
            args << QStringLiteral("-n") << QStringLiteral("-t") << type;
        return args << QStringLiteral("-s") << value;
    };
    QList<QStringList> calls;
    for (const QString& base : backdrops) {
        if (!path.isEmpty())
            calls << setter(base + QLatin1String("/last-image"), QStringLiteral("string"), path);
        calls << setter(base + QLatin1String("/image-style"), QStringLiteral("int"), QString::number(styleValue));
    }
    return runAll(program, calls, error);
}

// ---- the alternating copy ---------------------------------------------------------------------

// These desktops reload only when the path changes, so each command hands them the other of two
// names beside the bitmap. The one not used last time (or, in a new run, the older) is rewritten.
QString alternateCopy(const QString& bitmapPath, QString* error)
{
    // lastUsed is static, so the alternation holds across calls in one process. For example,
    // "/opt/v/Vistrel-Viewer.bmp" alternates between "/opt/v/Vistrel-Viewer-a.bmp" and
    // "/opt/v/Vistrel-Viewer-b.bmp"; without a suffix no dot is added.
    static QString lastUsed;
    const QFileInfo fi(bitmapPath);
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    const QString a = stem + QStringLiteral("-a") + suffix;
    const QString b = stem + QStringLiteral("-b") + suffix;
    QString target;
    if (lastUsed == a)
        target = b;
    else if (lastUsed == b)
        target = a;
    else {
        const QFileInfo fa(a), fb(b);
        // On a new run, b is chosen only when a exists and b is missing or older. When neither
        // exists, or b is the newer copy, a is rewritten.
        target = (fa.exists() && (!fb.exists() || fb.lastModified() < fa.lastModified())) ? b : a;
    }

    QFile in(bitmapPath);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(bitmapPath), in.errorString());
        return {};
    }
    const QByteArray bytes = in.readAll();
    // The error is checked again after readAll, because a read can fail after a successful open.
    if (in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(bitmapPath), in.errorString());
        return {};
    }
    QString why;
    // The copy is written atomically, so the desktop never reads a half-written file.
    if (!saveFileAtomically(target, bytes, &why)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(target), why);
        return {};
    }
    // lastUsed changes only after a successful write. After a failure the next call chooses its
    // target by the same rule and tries it again.
    lastUsed = target;
    return target;
}

bool cachesByPath(WallpaperBackend backend)
{
    // Every backend but X11 gets the alternating copy, because the root-window backend reads the
    // pixels itself on each call.
    return backend != WallpaperBackend::X11;
}

} // namespace

// ---- public ---------------------------------------------------------------------------------------

QString wallpaperBitmapName()
{
    return QStringLiteral("Vistrel-Viewer.bmp");
}

bool writeWallpaperBitmap(const QImage& image, const QString& programFolder, QString* writtenPath, QString* error)
{
    QString folder = programFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString path = folder + wallpaperBitmapName();
    // The path is reported before any check, so the caller can name the file even when writing
    // fails; both output pointers may be null.
    if (writtenPath)
        *writtenPath = path;
    // The reason alone: the caller's message names the bitmap already.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("no picture is shown"));
    AtomicFile out(path);
    // The file is replaced only when opening, encoding as BMP and committing all succeed; the
    // first failure's reason comes from out.reason().
    if (!out.open() || !writeImage(out, image, "bmp") || !out.commit())
        return fail(out.reason());
    return true;
}

WallpaperStyle wallpaperStyleFromValues(const QString& tileWallpaper, const QString& wallpaperStyle)
{
    // Values are trimmed and compared exactly. For example, " 1 " tiles even when WallpaperStyle
    // is "2", while "10" does not tile.
    if (tileWallpaper.trimmed() == QLatin1String("1"))
        return WallpaperStyle::Tiled;
    if (wallpaperStyle.trimmed() == QLatin1String("2"))
        return WallpaperStyle::Stretched;
    return WallpaperStyle::Centered;
}

QRgb plainDesktopColour()
{
    return qRgb(0, 0, 0);
}

QStringList currentDesktopNames()
{
    QStringList names;
    // Empty parts are skipped. For example, "ubuntu:GNOME" gives ["ubuntu", "gnome"], and an unset
    // variable gives an empty list.
    for (const QString& n : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << n.trimmed().toLower();
    return names;
}

std::optional<WallpaperBackend> wallpaperBackendFromName(const QString& name)
{
    // Case and surrounding spaces are ignored, and only the six names that wallpaperBackendName
    // produces are accepted, so the two functions round-trip.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("gnome"))
        return WallpaperBackend::Gnome;
    if (n == QLatin1String("cinnamon"))
        return WallpaperBackend::Cinnamon;
    if (n == QLatin1String("mate"))
        return WallpaperBackend::Mate;
    if (n == QLatin1String("kde"))
        return WallpaperBackend::Kde;
    if (n == QLatin1String("xfce"))
        return WallpaperBackend::Xfce;
    if (n == QLatin1String("x11"))
        return WallpaperBackend::X11;
    return std::nullopt;
}

QString wallpaperBackendName(WallpaperBackend backend)
{
    switch (backend) {
    case WallpaperBackend::Gnome: return QStringLiteral("gnome");
    case WallpaperBackend::Cinnamon: return QStringLiteral("cinnamon");
    case WallpaperBackend::Mate: return QStringLiteral("mate");
    case WallpaperBackend::Kde: return QStringLiteral("kde");
    case WallpaperBackend::Xfce: return QStringLiteral("xfce");
    case WallpaperBackend::X11: break;
    }
    // X11 falls out of the switch here, as does any value outside the enum.
    return QStringLiteral("x11");
}

void setWallpaperBackendOverride(std::optional<WallpaperBackend> backend)
{
    backendOverride() = backend;
}

std::optional<WallpaperBackend> wallpaperBackend()
{
    if (backendOverride())
        return backendOverride();
    // An environment value that names no backend is ignored, and the choice continues with the
    // desktop detection below.
    if (const auto forced = wallpaperBackendFromName(qEnvironmentVariable("VISTREL_VIEW_WALLPAPER_BACKEND")))
        return forced;
    // The first recognised name wins. For example, "ubuntu:GNOME" skips "ubuntu" and selects
    // Gnome.
    for (const QString& name : currentDesktopNames()) {
        if (name == QLatin1String("gnome") || name == QLatin1String("unity") || name == QLatin1String("budgie")
            || name == QLatin1String("gnome-classic") || name == QLatin1String("gnome-flashback"))
            return WallpaperBackend::Gnome;
        if (name == QLatin1String("x-cinnamon") || name == QLatin1String("cinnamon"))
            return WallpaperBackend::Cinnamon;
        if (name == QLatin1String("mate"))
            return WallpaperBackend::Mate;
        if (name == QLatin1String("kde"))
            return WallpaperBackend::Kde;
        if (name == QLatin1String("xfce"))
            return WallpaperBackend::Xfce;
    }
    // Under Wayland the X root window is hidden behind the compositor's own background.
    if (qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return WallpaperBackend::X11;
}

void setPlasmaScriptCall(PlasmaScriptCall call)
{
    plasmaCallOverride() = std::move(call);
}

QString javaScriptStringLiteral(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Quotes and backslashes get a backslash. For example, a"b becomes "a\"b".
        if (u == '\\' || u == '"' || u == '\'') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u < 0x20 || u >= 0x7f) {
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

WallpaperResult applyWallpaper(const QString& bitmapPath, WallpaperStyle style)
{
    WallpaperResult result;
    const auto backend = wallpaperBackend();
    if (!backend) {
        result.error = QStringLiteral("This desktop offers no way to set the wallpaper");
        return result;
    }
    // The backend is recorded as soon as it is chosen, so a later failure still reports which
    // desktop was tried.
    result.backend = *backend;

    QString path = bitmapPath;
    if (!path.isEmpty()) {
        // The path is made absolute before the checks. It must name a regular file, so a directory
        // is treated as missing.
        path = QFileInfo(path).absoluteFilePath();
        if (!QFileInfo(path).isFile()) {
            result.error = QStringLiteral("The wallpaper bitmap %1 is missing").arg(QDir::toNativeSeparators(path));
            return result;
        }
        if (cachesByPath(*backend)) {
            // On failure alternateCopy has already written its reason into result.error, so the
            // early return keeps it.
            path = alternateCopy(path, &result.error);
            if (path.isEmpty())
                return result;
        }
    }

    QString error;
    bool ok = false;
    switch (*backend) {
    case WallpaperBackend::Gnome:
        ok = applyGnome(QStringLiteral("org.gnome.desktop.background"), true, path, style, &error);
        break;
    case WallpaperBackend::Cinnamon:
        ok = applyGnome(QStringLiteral("org.cinnamon.desktop.background"), false, path, style, &error);
        break;
    case WallpaperBackend::Mate:
        ok = applyMate(path, style, &error);
        break;
    case WallpaperBackend::Kde:
        ok = applyKde(path, style, &error);
        break;
    case WallpaperBackend::Xfce:
        ok = applyXfce(path, style, &error);
        break;
    case WallpaperBackend::X11: {
        if (path.isEmpty()) {
            // A null picture tells the root-window drawer to clear the wallpaper.
            ok = detail::applyRootWindowWallpaper(nullptr, style, &error);
        } else {
            const QImage picture(path);
            // A null QImage, from an unreadable file or an unknown format, fails before anything
            // is drawn.
            if (picture.isNull())
                error = QStringLiteral("Cannot read the wallpaper bitmap %1").arg(QDir::toNativeSeparators(path));
            else
                ok = detail::applyRootWindowWallpaper(&picture, style, &error);
        }
        break;
    }
    }
    result.ok = ok;
    result.error = ok ? QString() : error;
    // appliedPath is set only on success and holds what the desktop was given, which may be the
    // alternating copy rather than bitmapPath.
    if (ok)
        result.appliedPath = path;
    return result;
}

// Only SPI_SETDESKWALLPAPER is handled. The key is opened for reading and writing; if opening
// fails both style strings stay empty, which selects Centered, and nothing is recorded.
bool SystemParametersInfoA(unsigned action, unsigned param, const QString& path, unsigned flags, QString* error)
{
    if (action != SPI_SETDESKWALLPAPER) {
        if (error)
            *error = QStringLiteral("Unsupported system parameter action %1").arg(action);
        return false;
    }
    // The style is the profile's, as it stands now; missing values mean neither tiled nor stretched.
    QString tile, stretch;
    RegistryKey key;
    if (key.open(RegRoot::CurrentUser, QStringLiteral("Control Panel\\Desktop"), KeyAllAccess)) {
        key.queryString(QStringLiteral("TileWallpaper"), &tile);
        key.queryString(QStringLiteral("WallpaperStyle"), &stretch);
    }
    const WallpaperResult r = applyWallpaper(path, wallpaperStyleFromValues(tile, stretch));
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    // The path is recorded only after the desktop accepted the wallpaper, so a refused call leaves
    // the profile untouched. A failed write still returns false even though the wallpaper has
    // changed.
    if ((flags & SPIF_UPDATEINIFILE) && key.isOpen()) {
        QString why;
        // The given path is recorded as an absolute path, not the alternating copy, and an empty
        // string records a removal.
        if (!key.setString(QStringLiteral("Wallpaper"), path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath(), &why)) {
            if (error)
                *error = why;
            return false;
        }
    }
    return true;
}

} // namespace vv::platform
