#pragma once
// The part of vv-bench that every mode over files shares: the command line, and the run of the
// files on a pool of threads with one line per file printed in input order. Plain C++: vv-bench
// itself measures without the toolkit (info.cpp), the engine's modes are vv-bench-engine.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

enum class Mode { Info, Decode, Fit, Thumb };

struct Options {
    Mode mode = Mode::Info;
    int boxW = 0, boxH = 0;  // fit
    int cell = 0;            // thumb
    int threads = 0;
    bool recursive = false;
    bool checksum = false;
    bool guiFirst = false;
    std::vector<std::string> inputs;  // files or folders
    std::vector<std::string> lists;   // files naming one file a line
};

struct Result {
    bool ok = false;
    std::string text;
};

void usage();
std::optional<Options> parse(int argc, char** argv);

Result failed(const std::string& error);

// Runs the files through `one` on a pool of threads and prints a line per file in input order,
// then the total line. A folder among the inputs stands for its files (sorted by name), found
// out when it fails to open as a file: naming ten thousand files costs no extra call each.
//
// With `makeGui` the run also keeps the protocol by which a worker inside a file may ask for the
// GUI application (needGui()): the main thread makes it while no worker is inside a file.
class Runner {
public:
    using One = std::function<Result(const std::string& path)>;
    Runner(Options options, One one, std::function<bool()> makeGui = {});
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Everything, printed; returns the process's exit status.
    int run();

    // From a worker inside a file: waits, out of the count of busy workers, until the main thread
    // has made the application; true when it could.
    bool needGui();

private:
    struct Item {
        std::string path;
        bool mayBeFolder = false;
        Result result;
        bool folder = false;
        std::atomic<bool> ready{false};
    };

    void work();
    void runItem(Item& item);
    void addWorkers();
    Item* itemAt(std::size_t i);
    Item& wait(std::size_t i);
    void print(std::size_t begin, std::size_t end);

    Options options_; // its inputs are taken over by run()
    const One one_;
    const std::function<bool()> makeGui_;
    int maxThreads_ = 1;

    std::mutex mutex_;
    std::condition_variable workWakes_;
    std::condition_variable mainWakes_;
    std::deque<Item> items_;          // grows at its end only, so an Item* stays valid
    std::size_t next_ = 0;            // the next item for a worker
    bool closed_ = false;             // nothing more will be added
    std::atomic<long long> waitingFor_{-1};
    std::vector<std::thread> workers_;

    // The GUI protocol.
    int busy_ = 0;                    // workers inside a file, not waiting for the application
    bool guiWanted_ = false;
    bool guiMade_ = false;
    bool guiOk_ = false;

    long long printed_ = 0;
    long long failures_ = 0;
};

} // namespace bench
