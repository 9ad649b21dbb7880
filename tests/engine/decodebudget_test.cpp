// The decoding budget shared by the workers: what fits runs, what does not waits, in order; a
// request larger than the whole runs alone; a waiter can be stopped; nothing deadlocks.
#include "DecodeBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace vv;
using namespace std::chrono_literals;

namespace {

// Waits (without a deadline that could fail the test on a slow machine) until `n` requests wait.
void waitForWaiters(const DecodeBudget& budget, int n)
{
    while (budget.waiting() < n)
        std::this_thread::sleep_for(1ms);
}

} // namespace

TEST(DecodeBudget, WhatFitsIsGrantedAtOnceAndWhatDoesNotWaits)
{
    DecodeBudget budget(100, 3);
    DecodeBudget::Share a = budget.acquire(60);
    DecodeBudget::Share b = budget.acquire(40);
    EXPECT_TRUE(a.held());
    EXPECT_TRUE(b.held());
    EXPECT_EQ(budget.bytesInUse(), 100);
    EXPECT_EQ(budget.threadsInUse(), 2);

    // 1 byte more than is free: waits until a share comes back.
    std::future<DecodeBudget::Share> c = std::async(std::launch::async, [&] { return budget.acquire(1); });
    waitForWaiters(budget, 1);
    EXPECT_EQ(c.wait_for(20ms), std::future_status::timeout);
    b.release();
    DecodeBudget::Share got = c.get();
    EXPECT_TRUE(got.held());
    EXPECT_EQ(budget.bytesInUse(), 61);

    // Threads are counted the same way: three held, a fourth waits.
    DecodeBudget::Share d = budget.acquire(0);
    EXPECT_EQ(budget.threadsInUse(), 3);
    std::future<DecodeBudget::Share> e = std::async(std::launch::async, [&] { return budget.acquire(0); });
    waitForWaiters(budget, 1);
    d = DecodeBudget::Share(); // moved-over shares give theirs back too
    EXPECT_TRUE(e.get().held());
    // A thread that is no worker takes none.
    EXPECT_TRUE(budget.acquire(0, 0).held());
}

TEST(DecodeBudget, ARequestLargerThanTheWholeRunsAloneAndNothingRunsBesideIt)
{
    DecodeBudget budget(100, 8);
    DecodeBudget::Share small = budget.acquire(10);
    std::future<DecodeBudget::Share> huge = std::async(std::launch::async, [&] { return budget.acquire(1000); });
    waitForWaiters(budget, 1);
    EXPECT_EQ(huge.wait_for(20ms), std::future_status::timeout) << "it waits for the small one to end";
    small.release();
    DecodeBudget::Share alone = huge.get();
    ASSERT_TRUE(alone.held());
    EXPECT_EQ(budget.bytesInUse(), 1000);
    // While it runs, even the smallest request waits.
    std::future<DecodeBudget::Share> next = std::async(std::launch::async, [&] { return budget.acquire(1); });
    waitForWaiters(budget, 1);
    EXPECT_EQ(next.wait_for(20ms), std::future_status::timeout);
    alone.release();
    EXPECT_TRUE(next.get().held());
}

// Granted in the order asked: a large request at the head is not passed over by small ones
// that would fit, so it cannot starve.
TEST(DecodeBudget, RequestsAreGrantedInTheOrderTheyWereMade)
{
    DecodeBudget budget(100, 16);
    DecodeBudget::Share first = budget.acquire(50);
    std::mutex orderMutex;
    std::vector<int> order;
    std::vector<std::thread> threads;
    std::vector<DecodeBudget::Share> held(4);
    const qint64 sizes[] = {80, 10, 10, 10}; // the first needs the 50 back; the others would fit now
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            held[std::size_t(i)] = budget.acquire(sizes[i]);
            std::lock_guard lock(orderMutex);
            order.push_back(i);
        });
        waitForWaiters(budget, i + 1);
    }
    std::this_thread::sleep_for(20ms);
    {
        std::lock_guard lock(orderMutex);
        EXPECT_TRUE(order.empty()) << "the small ones wait behind the large one";
    }
    first.release();
    threads[0].join();
    EXPECT_EQ(held[0].bytes(), 80);
    held[0].release(); // the large one done: the rest fit together
    for (int i = 1; i < 4; ++i)
        threads[std::size_t(i)].join();
    EXPECT_EQ(order.size(), 4u);
}

TEST(DecodeBudget, AStoppedWaiterLeavesWithNothingAndTheOthersMoveUp)
{
    DecodeBudget budget(100, 8);
    DecodeBudget::Share all = budget.acquire(100);
    std::atomic<bool> stop{false};
    std::future<DecodeBudget::Share> stopped = std::async(std::launch::async, [&] {
        return budget.acquire(50, 1, [&] { return stop.load(); });
    });
    waitForWaiters(budget, 1);
    std::future<DecodeBudget::Share> behind = std::async(std::launch::async, [&] { return budget.acquire(50); });
    waitForWaiters(budget, 2);
    stop.store(true);
    budget.wake();
    const DecodeBudget::Share none = stopped.get();
    EXPECT_FALSE(none.held());
    EXPECT_EQ(budget.waiting(), 1);
    all.release();
    const DecodeBudget::Share moved = behind.get();
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(budget.bytesInUse(), 50);
    // A stop condition that nobody announces is still seen.
    DecodeBudget::Share rest = budget.acquire(50);
    std::atomic<bool> quiet{false};
    std::future<DecodeBudget::Share> late = std::async(std::launch::async, [&] {
        return budget.acquire(1, 1, [&] { return quiet.load(); });
    });
    waitForWaiters(budget, 1);
    quiet.store(true);
    EXPECT_FALSE(late.get().held());
}

TEST(DecodeBudget, SpareThreadsAreTakenOnlyWhenFreeAndNobodyWaits)
{
    DecodeBudget budget(100, 4);
    DecodeBudget::Share worker = budget.acquire(10);
    DecodeBudget::Share spare = budget.tryThreads(8);
    EXPECT_EQ(spare.threads(), 3);
    EXPECT_EQ(budget.tryThreads(1).threads(), 0);
    spare.release();
    DecodeBudget::Share big = budget.acquire(90);
    std::future<DecodeBudget::Share> waiter = std::async(std::launch::async, [&] { return budget.acquire(50); });
    waitForWaiters(budget, 1);
    EXPECT_FALSE(budget.tryThreads(1).held()) << "a waiter comes first";
    big.release();
    worker.release();
    EXPECT_TRUE(waiter.get().held());
}

// Many workers asking for random amounts, some larger than the whole, some stopping: every one
// ends, and the budget is whole again afterwards.
TEST(DecodeBudget, ManyWorkersAllFinish)
{
    DecodeBudget budget(1000, 3);
    std::vector<std::thread> workers;
    std::atomic<int> granted{0}, gaveUp{0};
    for (int i = 0; i < 24; ++i) {
        workers.emplace_back([&, i] {
            const qint64 bytes = i % 7 == 0 ? 5000 : 100 + (i * 137) % 800;
            const auto start = std::chrono::steady_clock::now();
            const auto stopped = [&] { return i % 5 == 0 && std::chrono::steady_clock::now() - start > 2ms; };
            DecodeBudget::Share s = budget.acquire(bytes, 1, stopped);
            if (!s.held()) {
                ++gaveUp;
                return;
            }
            ++granted;
            std::this_thread::sleep_for(1ms);
        });
    }
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(granted + gaveUp, 24);
    EXPECT_EQ(budget.bytesInUse(), 0);
    EXPECT_EQ(budget.threadsInUse(), 0);
    EXPECT_EQ(budget.waiting(), 0);
}
