// Every fixture measures as it did before the measuring core was a library of its own: the
// table measure-answers.tsv holds what the engine's codecs answered then (size, stored depth and
// type, or the reason a file fails), for all the types. The program's file properties, statistics
// and status bar all read these answers, so none of them may move.

#include "Decode.h"
#include "Fixtures.h"
#include "measure/HeaderReaders.h"
#include "measure/MeasureFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace vv;
using namespace fixtures;

namespace {

struct Expected {
    QString relative;
    QByteArray answer;
};

std::vector<Expected> answers()
{
    std::vector<Expected> rows;
    QFile table(QStringLiteral(VV_FIXTURES_DIR "/../engine/measure-answers.tsv"));
    if (!table.open(QIODevice::ReadOnly))
        return rows;
    while (!table.atEnd()) {
        const QByteArray line = table.readLine().trimmed();
        const int tab = line.indexOf('\t');
        if (line.isEmpty() || line.startsWith('#') || tab < 0)
            continue;
        rows.push_back({QString::fromUtf8(line.left(tab)), line.mid(tab + 1)});
    }
    return rows;
}

QByteArray answerOf(const ImageInfo& info, const QString& error)
{
    if (!info.isValid())
        return "error: " + error.toUtf8();
    return QByteArray::number(info.width) + 'x' + QByteArray::number(info.height) + ' '
        + QByteArray::number(info.bitsPerPixel) + "bpp " + info.format;
}

QByteArray answerOf(const HeaderInfo& info, const measure::Error& error)
{
    if (!info.isValid())
        return "error: " + QByteArray::fromStdString(measure::describe(error));
    return QByteArray::number(info.width) + 'x' + QByteArray::number(info.height) + ' '
        + QByteArray::number(info.bitsPerPixel) + "bpp " + QByteArray(info.type);
}

} // namespace

TEST(MeasureAnswers, EveryFixtureAnswersAsBefore)
{
    const std::vector<Expected> rows = answers();
    ASSERT_GT(rows.size(), 250u);
    QSet<QByteArray> types;
    for (const Expected& row : rows) {
        const QString path = fixturePath(row.relative);
        ASSERT_TRUE(QFile::exists(path)) << qPrintable(row.relative);

        // The engine's measure (the program's every window), from the file and from its bytes.
        QString error;
        EXPECT_EQ(answerOf(measureFile(path, &error), error), row.answer) << qPrintable(row.relative);
        const QByteArray data = readFileBytes(path);
        QString bytesError;
        const ImageInfo fromBytes = measureBytes(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size()),
                                                 QFileInfo(path).suffix(), &bytesError);
        EXPECT_EQ(answerOf(fromBytes, bytesError), row.answer) << qPrintable(row.relative) << " (bytes)";

        // The core alone, as a program without the toolkit calls it.
        measure::Error coreError;
        const HeaderInfo core = measure::measureFile(QFile::encodeName(path).constData(), &coreError);
        EXPECT_EQ(answerOf(core, coreError), row.answer) << qPrintable(row.relative) << " (core)";
        if (core.isValid())
            types.insert(QByteArray(core.type));
    }
    // Every type the engine reads is in the table.
    EXPECT_EQ(types.size(), qsizetype(headerReaders().size()));
}
