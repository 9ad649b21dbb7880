#pragma once
// Stand-in programs for the desktops' own tools: small shell scripts in a temporary folder put
// first on PATH, which log each call (program name, then its arguments) and answer fixed text.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class ProgramStubs {
public:
    ProgramStubs()
    {
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", (dir_.path() + QStringLiteral(":")).toLocal8Bit() + oldPath_);
    }
    ~ProgramStubs() { qputenv("PATH", oldPath_); }

    // Only the stubs are found: the machine's own programs are hidden.
    void hideSystemPrograms() { qputenv("PATH", dir_.path().toLocal8Bit()); }

    // A program that logs its call, prints `output` when its first argument is `when` (any call
    // when `when` is empty) and exits with `exitCode`.
    void add(const QString& name, int exitCode = 0, const QString& when = {}, const QByteArray& output = {})
    {
        QByteArray script = "#!/bin/sh\n{ printf 'CALL %s\\n' '" + name.toUtf8()
            + "'; for a in \"$@\"; do printf 'ARG %s\\n' \"$a\"; done; } >> '" + logPath().toUtf8() + "'\n";
        if (!output.isEmpty()) {
            const QByteArray print = "printf '%s' '" + output + "'\n";
            script += when.isEmpty() ? print : "if [ \"$1\" = '" + when.toUtf8() + "' ]; then " + print + "fi\n";
        }
        script += "exit " + QByteArray::number(exitCode) + "\n";
        QFile f(dir_.path() + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Each call as {program, arguments...}, in order.
    QList<QStringList> calls() const
    {
        QList<QStringList> out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("CALL "))
                out.append(QStringList{QString::fromUtf8(line.mid(5))});
            else if (line.startsWith("ARG ") && !out.isEmpty())
                out.last().append(QString::fromUtf8(line.mid(4)));
        }
        return out;
    }

    // Waits for a detached program to have logged its call.
    QList<QStringList> waitForCalls(int count, int ms = 5000) const
    {
        QDeadlineTimer deadline(ms);
        while (calls().size() < count && !deadline.hasExpired())
            QThread::msleep(20);
        QThread::msleep(50);
        return calls();
    }

    void clearLog() { QFile::remove(logPath()); }
    QString logPath() const { return dir_.path() + QStringLiteral("/calls.log"); }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};
