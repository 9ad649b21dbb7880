#include "TipsOfTheDay.h"

#include "FieldReader.h"
#include "Paths.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSettings>
#include <cmath>
#include <limits>

namespace vv::info {

namespace {
const QString kSwitchKey = QStringLiteral("Options/Show Tips at Startup");
// A tips file is a small text file; a larger one is read up to this size.
constexpr qint64 kMaxTipsBytes = 16 * 1024 * 1024;
} // namespace

QString missingTipsText()
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("That the ") + kTipsFileName + QStringLiteral(" file was not found? ") + crlf + crlf
           + QStringLiteral("Create a text file named ") + kTipsFileName + QStringLiteral(" using NotePad with 1 tip per line. ")
           + QStringLiteral("Then place it in the same directory as the application. ");
}

TipsOfTheDay::TipsOfTheDay()
{
    auto generator = std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    random = [generator] { return generator->generateDouble(); };
}

bool TipsOfTheDay::LoadTips(const QString& sFile)
{
    if (sFile.isEmpty() || !FileExists(sFile))
        return false;
    // A file that is there but cannot be read shows no tip, without the missing-file text.
    const std::optional<QByteArray> bytes = readFileBytes(sFile, kMaxTipsBytes);
    if (!bytes)
        return true;
    // One tip a line, blank lines included; each line UTF-8, or Latin-1 when it is not valid UTF-8.
    TipList += FieldReader::decodeLines(*bytes);
    ShowRandomTip();
    return true;
}

void TipsOfTheDay::ShowRandomTip()
{
    const double r = random ? random() : 0.0;
    TipIndex = int(std::floor(r * TipList.size())) + 1;
    DisplayCurrentTip();
}

void TipsOfTheDay::DisplayCurrentTip()
{
    if (!TipList.isEmpty() && TipIndex >= 1 && TipIndex <= TipList.size())
        tipText = TipList.at(TipIndex - 1);
}

std::optional<int> readShowTipsAtStartup()
{
    const QSettings settings;
    if (!settings.contains(kSwitchKey))
        return 1;
    // Read as a whole number, as the setting was always written; a text that is not one fails.
    bool ok = false;
    const double value = settings.value(kSwitchKey).toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(std::nearbyint(value));
}

void storeShowTipsAtStartup(bool show)
{
    QSettings().setValue(kSwitchKey, show ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace vv::info
