// vv-bench-paste: pastes the clipboard as another program does, and times it. It asks the
// clipboard's owner for one type (image/png unless told otherwise), takes the data in one piece
// or in the incremental transfer used for large data, and prints the time until the owner
// answered and until the last byte came.
//
//   vv-bench-paste [--target TYPE] [--repeat N] [--out FILE]
//
// The time until the answer is what the owner spends before it can send anything (for a picture
// copied by Vistrel-View, preparing that type); the rest is the transfer itself.

#include <sys/select.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Waits for an event of that type on the window, up to the deadline. False on timeout.
bool waitFor(Display* dpy, Window w, int type, XEvent& ev, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        if (XCheckTypedWindowEvent(dpy, w, type, &ev))
            return true;
        XFlush(dpy);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(dpy), &fds);
        timeval tv{0, 20000};
        select(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, &tv);
    }
    return false;
}

// Reads and deletes the whole property; returns its type.
Atom takeProperty(Display* dpy, Window w, Atom property, std::vector<unsigned char>& out)
{
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long offset = 0;
    do {
        if (XGetWindowProperty(dpy, w, property, offset, 1 << 20, False, AnyPropertyType, &type, &format, &n, &after,
                               &data) != Success)
            return None;
        const size_t bytes = n * size_t(format == 32 ? sizeof(long) : format / 8);
        out.insert(out.end(), data, data + bytes);
        offset += long(bytes / 4);
        XFree(data);
    } while (after > 0);
    XDeleteProperty(dpy, w, property);
    XFlush(dpy);
    return type;
}

struct Paste {
    bool ok = false;
    double answerMs = 0;
    double totalMs = 0;
    size_t bytes = 0;
    std::vector<unsigned char> data;
};

Paste pasteOnce(Display* dpy, Window w, Atom target, int timeoutS)
{
    Paste p;
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom property = XInternAtom(dpy, "VV_BENCH_PASTE", False);
    const Atom incr = XInternAtom(dpy, "INCR", False);
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutS);
    XDeleteProperty(dpy, w, property);
    const auto start = Clock::now();
    XConvertSelection(dpy, clipboard, target, property, w, CurrentTime);
    XFlush(dpy);
    XEvent ev;
    if (!waitFor(dpy, w, SelectionNotify, ev, deadline) || ev.xselection.property == None)
        return p;
    p.answerMs = msSince(start);
    std::vector<unsigned char> first;
    const Atom type = takeProperty(dpy, w, property, first);
    if (type == incr) {
        // The owner sends chunks, each after we delete the last; an empty one ends it.
        for (;;) {
            if (!waitFor(dpy, w, PropertyNotify, ev, deadline))
                return p;
            if (ev.xproperty.atom != property || ev.xproperty.state != PropertyNewValue)
                continue;
            std::vector<unsigned char> chunk;
            if (takeProperty(dpy, w, property, chunk) == None)
                continue; // an event from before: the property is gone already
            if (chunk.empty())
                break;
            p.data.insert(p.data.end(), chunk.begin(), chunk.end());
        }
    } else {
        p.data = std::move(first);
    }
    p.totalMs = msSince(start);
    p.bytes = p.data.size();
    p.ok = true;
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    std::string targetName = "image/png";
    int repeat = 1;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--target") && i + 1 < argc)
            targetName = argv[++i];
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outPath = argv[++i];
        else {
            std::fputs("usage: vv-bench-paste [--target TYPE] [--repeat N] [--out FILE]\n", stderr);
            return 2;
        }
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fputs("vv-bench-paste: no X display\n", stderr);
        return 2;
    }
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, w, PropertyChangeMask);
    const Atom target = XInternAtom(dpy, targetName.c_str(), False);
    int failures = 0;
    for (int r = 0; r < repeat; ++r) {
        const Paste p = pasteOnce(dpy, w, target, 120);
        if (!p.ok) {
            std::printf("paste %d: %s refused or timed out\n", r + 1, targetName.c_str());
            ++failures;
            continue;
        }
        std::printf("paste %d: %s answered after %.1f ms, %zu bytes after %.1f ms\n", r + 1, targetName.c_str(), p.answerMs,
                    p.bytes, p.totalMs);
        if (outPath && r == repeat - 1) {
            if (FILE* f = std::fopen(outPath, "wb")) {
                std::fwrite(p.data.data(), 1, p.data.size(), f);
                std::fclose(f);
            }
        }
    }
    XDestroyWindow(dpy, w);
    XCloseDisplay(dpy);
    return failures ? 1 : 0;
}
