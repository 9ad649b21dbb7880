/*
 * Writes and reads the settings file as "key=value" lines ending in CR LF, and moves its values
 * between the options record and that file. writeSettings lays the lines out in one fixed order.
 * readSettings starts from the design values and hands each field from FieldReader to
 * SettingsLineReader, which tests it against every key and overwrites what matches, so a later
 * line wins. loadSettingsFile and saveSettingsFile tie this to the file on disk, and
 * saveSettingsAndListFiles writes the settings and then, when due, the standard list while the
 * state's SavingSettings flag is raised. Refused values are gathered in the report instead of
 * stopping the read.
 */
#include "SettingsFile.h"

#include "AtomicFile.h"
#include "FieldReader.h"
#include "Paths.h"
#include "AppState.h"

namespace vv {

namespace {

// Appended after every line the writer produces, the header included.
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

const QString kPrvStretch = QStringLiteral("PrvStretch");
const QString kIncludeFileType = QStringLiteral("IncludeFileType");
const QString kIncludeToolBarButton = QStringLiteral("IncludeToolBarButton");
const QString kViewMode = QStringLiteral("ViewMode");
const QString kMenuAltBackground = QStringLiteral("MenuAltBackground");
const QString kColorMNU = QStringLiteral("ColorMNU");
const QString kCountFileType = QStringLiteral("CountFileType");
const QString kCountFileSize = QStringLiteral("CountFileSize");
const QString kCountFileColorDepth = QStringLiteral("CountFileColorDepth");
const QString kSlideShowInterval = QStringLiteral("SlideShowInterval");

// One numeric line: key "ViewMode" with 2 gives the bytes "ViewMode=2\r\n".
QByteArray line(const QString& key, int value)
{
    return key.toUtf8() + '=' + QByteArray::number(value) + kCrLf;
}

// "IncludeFileType1=", "IncludeFileType2=", ...: the equals sign keeps type 1 from matching
// the lines of types 10 to 19.
template <size_t N>
std::array<QString, N> numberedKeys(const QString& stem)
{
    // For the file types N is one more than the count, so that key i sits at index i; the reader's
    // loop never looks at index 0.
    std::array<QString, N> keys;
    for (size_t i = 0; i < N; ++i)
        keys[i] = stem + QString::number(i) + u'=';
    return keys;
}

// Reads one field into the values, every test in its fixed order.
class SettingsLineReader {
public:
    // Writes straight into the caller's data and report, so both must outlive the reader.
    SettingsLineReader(SettingsData& d, SettingsReadReport& r) : d_(d), r_(r) { }

    void apply(const QString& s)
    {
        // The field is copied into s_ so that v_, a view into that copy, stays valid for the whole
        // call.
        s_ = s;
        const qsizetype eq = s.indexOf(u'=');
        // A field with no '=' is taken whole as its value; "ViewMode=3" gives the value "3".
        v_ = eq < 0 ? QStringView(s_) : QStringView(s_).mid(eq + 1);
        // Gathered over every test of this one field, so a field is filed in refusedLines at most
        // once per call.
        refused_ = false;

        // Each test is a case-sensitive substring match and none stops the others, so one field
        // can set several settings. Only the last character is read: "PrvStretch=1" gives 1, and
        // "PrvStretch=10" gives 0.
        if (s.contains(kPrvStretch))
            checkBox(d_.chkStretch, numberAtStart(QStringView(s_).right(1))); // only its last character
        // Built once, on the first call, and shared by every later field.
        static const auto fileTypeKeys = numberedKeys<kFileTypeCount + 1>(kIncludeFileType);
        static const auto toolbarKeys = numberedKeys<kToolbarButtonCount>(kIncludeToolBarButton);
        for (int i = 1; i <= kFileTypeCount; ++i) {
            if (s.contains(fileTypeKeys[size_t(i)]))
                checkBox(d_.chkFileType[size_t(i)], numberAtStart(v_));
        }
        for (int i = 0; i < kToolbarButtonCount; ++i) {
            if (s.contains(toolbarKeys[size_t(i)]))
                d_.List1[size_t(i)] = v_ == u"True";
        }
        if (s.contains(kViewMode))
            number(d_.ViewMode, numberAtStart(v_));
        // The test sees chkMenuAltBackground as it stands when this field arrives. writeSettings
        // puts MenuAltBackground before ColorMNU, so in a file it wrote the background line has
        // already been applied. A skipped value is not parsed, so it is not refused either.
        if (s.contains(kColorMNU)) {
            // The colour choice does nothing while the alternate background is on.
            if (d_.chkMenuAltBackground != 1 && number(d_.ColorMNU, numberAtStart(v_)))
                r_.colorMnuApplied = true;
        }
        if (s.contains(kMenuAltBackground)) {
            checkBox(d_.chkMenuAltBackground, numberAtStart(v_));
            r_.menuAltBackgroundRead = true;
        }
        if (s.contains(kCountFileType))
            checkBox(d_.chkCountFileTypes, numberAtStart(v_));
        if (s.contains(kCountFileSize))
            checkBox(d_.chkCountFileSize, numberAtStart(v_));
        if (s.contains(kCountFileColorDepth))
            checkBox(d_.chkCountFileColorDepth, numberAtStart(v_));
        if (s.contains(kSlideShowInterval)) {
            // The interval prompt accepts 1 to 30 only; anything else stands for "not set yet".
            const auto n = toInt16(numberAtStart(v_));
            // 12 stays 12, while 45, -3 or a non-number read as 0; none of them marks the field
            // refused.
            d_.SlideShowInterval = n && *n >= 0 && *n <= 30 ? *n : 0;
        }
        // The whole field text is kept, not just its value.
        if (refused_)
            r_.refusedLines.append(s_);
    }

private:
    // A check box takes 0 or 1 only; anything else leaves it as it was.
    void checkBox(int& target, std::optional<double> value)
    {
        // Only 0 or 1 are stored. A 2, or a value toInt16 gives nothing for, leaves the target as
        // it was and marks the field refused.
        const auto n = toInt16(value);
        if (n && (*n == 0 || *n == 1))
            target = *n;
        else
            refused_ = true;
    }

    bool number(int& target, std::optional<double> value)
    {
        // Any value toInt16 gives is stored. The return value lets the ColorMNU test set
        // colorMnuApplied only when something was stored.
        if (const auto n = toInt16(value)) {
            target = *n;
            return true;
        }
        refused_ = true;
        return false;
    }

    SettingsData& d_;
    SettingsReadReport& r_;
    QString s_;
    QStringView v_;
    bool refused_ = false;
};

} // namespace

SettingsData::SettingsData()
{
    // Every file type starts checked and every toolbar button shown. Slot 0 stays 0 so that
    // operator== compares equal with values built by fromPreferences.
    chkFileType.fill(1);
    chkFileType[0] = 0;
    List1.fill(true);
}

SettingsData SettingsData::fromPreferences(const PreferenceValues& values, int viewMode, int colorMnu,
                                           int slideShowInterval)
{
    SettingsData d;
    d.chkStretch = values.chkStretch;
    d.chkFileType = values.chkFileType;
    // Slot 0 is forced to 0 whatever the record holds, for the same equality.
    d.chkFileType[0] = 0;
    d.List1 = values.List1;
    d.ViewMode = viewMode;
    d.chkMenuAltBackground = values.chkMenuAltBackground;
    d.ColorMNU = colorMnu;
    d.chkCountFileTypes = values.chkCountFileTypes;
    d.chkCountFileSize = values.chkCountFileSize;
    d.chkCountFileColorDepth = values.chkCountFileColorDepth;
    d.SlideShowInterval = slideShowInterval;
    return d;
}

void SettingsData::applyTo(PreferenceValues& values) const
{
    // ViewMode, ColorMNU and SlideShowInterval are not written back, and file-type slot 0 is
    // skipped.
    values.chkStretch = chkStretch;
    for (int i = 1; i <= kFileTypeCount; ++i)
        values.chkFileType[size_t(i)] = chkFileType[size_t(i)];
    values.List1 = List1;
    values.chkMenuAltBackground = chkMenuAltBackground;
    values.cmdMenuSelectEnabled = chkMenuAltBackground == 1;
    values.chkCountFileTypes = chkCountFileTypes;
    values.chkCountFileSize = chkCountFileSize;
    values.chkCountFileColorDepth = chkCountFileColorDepth;
}

QByteArray writeSettings(const SettingsData& d)
{
    QByteArray out;
    // Only a capacity hint: the output still grows past it if needed.
    out.reserve(1400);
    out += kSettingsHeaderLine + kCrLf;
    out += line(kPrvStretch, d.chkStretch);
    for (int i = 1; i <= kFileTypeCount; ++i)
        out += line(kIncludeFileType + QString::number(i), d.chkFileType[size_t(i)]);
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        out += (kIncludeToolBarButton + QString::number(i)).toUtf8() + '='
            + (d.List1[size_t(i)] ? QByteArrayLiteral("True") : QByteArrayLiteral("False")) + kCrLf;
    }
    out += line(kViewMode, d.ViewMode);
    // MenuAltBackground must come before ColorMNU, because the reader's ColorMNU test depends on
    // the background value read earlier.
    out += line(kMenuAltBackground, d.chkMenuAltBackground);
    out += line(kColorMNU, d.ColorMNU);
    out += line(kCountFileType, d.chkCountFileTypes);
    out += line(kCountFileSize, d.chkCountFileSize);
    out += line(kCountFileColorDepth, d.chkCountFileColorDepth);
    out += line(kSlideShowInterval, d.SlideShowInterval);
    return out;
}

SettingsData readSettings(const QByteArray& bytes, const SettingsData& designValues, SettingsReadReport* report)
{
    SettingsData data = designValues;
    SettingsReadReport local;
    SettingsReadReport& r = report ? *report : local;
    // Cleared even when the caller passes a report, so nothing from an earlier read carries over.
    r = SettingsReadReport();
    SettingsLineReader apply(data, r);
    FieldReader reader(bytes);
    // Each field goes whole to the reader; later fields overwrite earlier ones.
    while (!reader.atEnd())
        apply.apply(reader.next().text);
    return data;
}

QString settingsFilePath(const QString& appPath)
{
    return appPath + kSettingsFileName;
}

SettingsLoadResult loadSettingsFile(const QString& path, const SettingsData& designValues)
{
    SettingsLoadResult result;
    result.values = designValues;
    // On both early returns fileFound stays false and every value keeps its design value.
    if (!FileExists(path))
        return result;
    const auto bytes = readFileBytes(path, kMaxSettingsFileBytes);
    if (!bytes)
        return result; // an unreadable file is no reason to stop the start-up, nor to say so
    result.fileFound = true;
    result.values = readSettings(*bytes, designValues, &result.report);
    return result;
}

bool saveSettingsFile(const QString& path, const SettingsData& data, QString* reason)
{
    return saveFileAtomically(path, writeSettings(data), reason);
}

QStringList SaveSettingsAndListResult::messages() const
{
    QStringList texts;
    // The settings failure comes first, then the list's own messages when the list was attempted.
    if (!settingsSaved)
        texts.append(saveFailedMessage(settingsPath, settingsError));
    if (listAttempted)
        texts += list.messages();
    return texts;
}

SaveSettingsAndListResult saveSettingsAndListFiles(AppState& state, const QString& appPath, const SettingsData& data,
                                                   bool openedFromCommandLine,
                                                   const PictureList& displayList)
{
    // Raises the flag on entry and lowers it in the destructor, so it drops on every way out,
    // including an exception from either save.
    struct Busy {
        AppState& state;
        explicit Busy(AppState& s) : state(s) { state.SavingSettings = true; }
        ~Busy() { state.SavingSettings = false; }
    } busy(state);

    SaveSettingsAndListResult result;
    result.settingsPath = settingsFilePath(appPath);
    // The settings file is written first; its failure does not keep the list from being written.
    result.settingsSaved = saveSettingsFile(result.settingsPath, data, &result.settingsError);
    if (!openedFromCommandLine && !displayList.entries.isEmpty()) {
        result.listAttempted = true;
        result.list = saveListFile(standardListPath(appPath), displayList);
    }
    return result;
}

} // namespace vv
