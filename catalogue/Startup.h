#pragma once
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vv {

// Routes SIGTERM, SIGINT and SIGHUP to `onSignal`, run on the event loop (a signal handler itself
// may do next to nothing). One at a time; the default handling comes back when it goes.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int pipe_[2] = {-1, -1};
};

// The program folder with a trailing "/".
QString GetAppPath();
// The shortest time the splash stays up, in milliseconds (5000; a test setting may shorten it).
int splashMinimumMs();
// The command line's picture: one pair of surrounding double quotes removed when both are there;
// a relative path made absolute; empty when there is none.
QString commandLinePicture(const QString& argument);
}
