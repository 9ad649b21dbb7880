#pragma once
// A monotonic clock for the program's timed waits (the splash's minimum and its self-close): it
// never goes back and is not moved by the wall clock, so a pass through midnight or a clock change
// lengthens nothing. Tests put a clock of their own in its place.
#include <QtGlobal>
#include <functional>

namespace vv::platform {

// Milliseconds since an arbitrary start, monotonic.
qint64 monotonicMs();

// Tests install a clock of their own; nullptr restores the real one.
void setClockForTests(std::function<qint64()> clock);

// Lets events run until the clock has reached deadlineMs, sleeping in the event loop in between
// (no busy loop). False when the application began to end meanwhile (the wait then stops early).
bool waitWithEventsUntil(qint64 deadlineMs);

} // namespace vv::platform
