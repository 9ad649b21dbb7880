#pragma once
// A disk that fills up, without root: a piece of a test runs in a forked child whose files cannot
// grow past a given size (the soft RLIMIT_FSIZE, with SIGXFSZ ignored). There a write that
// reaches the limit is cut short and the next one fails with EFBIG, as a write on a full disk is
// cut short and then fails with ENOSPC; the test process itself keeps writing freely.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vvtest {

struct LimitedRun {
    bool ranToEnd = false; // the child ended normally (not killed, not crashed)
    bool ok = false;       // what the piece returned
    QString text;          // what the piece handed back (a reason, a message)
};

// Runs piece in a child process whose files cannot grow past limit bytes (a negative limit: no
// limit). The child ends with _exit, so nothing of the test process (its temporary folders,
// gtest's output) is torn down there; a piece may also end the child itself (raise SIGKILL).
inline LimitedRun runWithFileSizeLimit(qint64 limit, const std::function<bool(QString& text)>& piece)
{
    LimitedRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limits{};
        ::getrlimit(RLIMIT_FSIZE, &limits);
        limits.rlim_cur = rlim_t(limit);
        if (limit >= 0 && ::setrlimit(RLIMIT_FSIZE, &limits) != 0)
            ::_exit(3);
        QString text;
        const bool ok = piece(text);
        const QByteArray bytes = text.toUtf8();
        for (qsizetype done = 0; done < bytes.size();) { // a pipe is no file: the limit does not apply
            const ssize_t n = ::write(fds[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.ranToEnd = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.text = QString::fromUtf8(bytes);
    return run;
}

// The system's words for a write past the limit ("File too large").
inline QString fileTooLargeReason()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

// Every name in a folder, hidden ones too (a temporary file left behind shows here).
inline QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace vvtest
