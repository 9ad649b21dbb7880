// Every fixture measures as it did before the measuring core was a library of its own: the
// table measure-answers.tsv holds what the engine's codecs answered then (size, stored depth and
// type, or the reason a file fails), for all the types. The program's file properties, statistics
// and status bar all read these answers, so none of them may move.

#include "Decode.h"
#include "Fixtures.h"
#include "measure/HeaderReaders.h"
#include "measure/MeasureFile.h"
#include "measure/MeasureMany.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

// Written in place (the same file, as an editor that rewrites it keeps it).
bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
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

TEST(MeasureAnswers, ASessionAnswersAsEachFileAloneAlsoWhenNamedAgain)
{
    // Through one session, every fixture named three times over, from several threads: folders
    // kept open and answers reused must not move one answer (the fixtures' suffixes differ
    // between files of one content, so the suffix hint is part of what is reused).
    const std::vector<Expected> rows = answers();
    ASSERT_GT(rows.size(), 250u);
    std::vector<std::pair<QByteArray, QByteArray>> names; // path, answer
    for (int round = 0; round < 3; ++round) {
        for (const Expected& row : rows)
            names.emplace_back(QFile::encodeName(fixturePath(row.relative)), row.answer);
    }
    measure::MeasureSession session;
    std::vector<QByteArray> got(names.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < names.size();) {
                measure::Error error;
                measure::FileFacts facts;
                const HeaderInfo info = session.measure(names[i].first.constData(), &error, &facts);
                got[i] = answerOf(info, error);
                if (!facts.regular)
                    got[i] += " (not found a regular file)";
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(got[i], names[i].second) << names[i].first.constData();
    // The fixtures are older than a few seconds: names after the first are answered from the first read.
    EXPECT_GT(session.answersReused(), session.filesRead());
}

TEST(MeasureSession, ARewrittenFileIsReadAfreshAndNamesThatAreNoFilesFailAsAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pic.bmp"));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray small = readFileBytes(fixturePath(QStringLiteral("bmp/bits1.bmp")));
    QByteArray wider = small;
    wider[18] = char(wider[18] + 1); // the width's low byte: one more, same length
    measure::MeasureSession session;
    const auto answer = [&](const QByteArray& p) {
        measure::Error error;
        return answerOf(session.measure(p.constData(), &error), error);
    };
    const auto alone = [](const QByteArray& p) {
        measure::Error error;
        return answerOf(measure::measureFile(p.constData(), &error), error);
    };
    for (const QByteArray& bytes : {small, wider, small}) {
        ASSERT_TRUE(writeFileBytes(path, bytes));
        EXPECT_EQ(answer(name), alone(name));
        EXPECT_EQ(answer(name), alone(name));
    }
    EXPECT_EQ(answer(name), QByteArray("37x23 1bpp BMP"));

    // Missing, a folder, an empty file, a name ending in a slash, "..": as measureFile() says.
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    ASSERT_TRUE(writeFileBytes(empty, QByteArray()));
    for (const QString& p : {dir.filePath(QStringLiteral("missing.png")), dir.path(), empty, dir.path() + QLatin1Char('/'),
                             dir.filePath(QStringLiteral("..")), QString()}) {
        const QByteArray n = QFile::encodeName(p);
        EXPECT_EQ(answer(n), alone(n)) << n.constData();
        EXPECT_TRUE(answer(n).startsWith("error: ")) << n.constData();
    }
}
