/*
 * Checks the mutex, critical section, event, semaphore and interlocked calls, first on one thread
 * where the answer is fixed, then with several threads at once. The threaded tests count what got
 * through and compare the total after joining, so a lost wake-up shows as a hang and a lost update
 * as a wrong number. Events are also used to order the threads of a test, which avoids sleeping
 * for a guessed time.
 */
#include "platform/base/Sync.h"

#include <gtest/gtest.h>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace {

// Two mutexes that live one after the other at one address are two: the
// first taken before another lock on one thread, the second after it on
// this one, make no lock-order cycle (ThreadSanitizer's check, in its build).
TEST(Sync, AMutexAtTheAddressOfOneThatEndedHasNoLockOrderOfItsOwn) {
    std::mutex other;
    // Raw storage that holds both mutexes in turn, aligned as placement new requires.
    alignas(CPlatMutex) unsigned char space[sizeof(CPlatMutex)];
    auto* pFirst = new (space) CPlatMutex();
    std::thread([&] {
        std::lock_guard<std::mutex> first(*pFirst);
        std::lock_guard<std::mutex> then(other);
    }).join();
    // Placement new leaves the destructor to be called by hand, and the first mutex must have
    // ended before the second is built in its place.
    pFirst->~CPlatMutex();
    auto* pSecond = new (space) CPlatMutex();
    {
        // The reverse of the order above. Were the second mutex taken for the first, the two
        // orders together would form a cycle.
        std::lock_guard<std::mutex> then(other);
        std::lock_guard<std::mutex> second(*pSecond);
    }
    pSecond->~CPlatMutex();
}

TEST(Sync, CriticalSectionIsReentrantAndExcludes) {
    CCriticalSection cs;
    // A plain long: without exclusion, increments from the four threads could be lost and the
    // total fall short of 4 times 20000.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            CCsGuard outer(cs);
            CCsGuard inner(cs);  // the owner may enter again
            ++counter;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(Sync, EventStatesWithoutWaiting) {
    struct Case {
        const char* name;
        BOOL manual;
        BOOL initial;
        bool set;
        bool reset;
        bool first;   // answer of the first Wait(0)
        bool second;  // answer of a second Wait(0)
    } cases[] = {
        {"auto, set once, released once", FALSE, FALSE, true, false, true, false},
        {"manual stays signalled", TRUE, FALSE, true, false, true, true},
        {"initially signalled auto", FALSE, TRUE, false, false, true, false},
        {"initially signalled manual", TRUE, TRUE, false, false, true, true},
        {"reset clears", TRUE, FALSE, true, true, false, false},
        {"nothing", FALSE, FALSE, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The constructor takes the initial state first and the manual flag second, the other way
        // round from the table.
        CEvent ev(c.initial, c.manual);
        if (c.set) ev.SetEvent();
        // Runs after the set, so the "reset clears" case ends unsignalled.
        if (c.reset) ev.ResetEvent();
        EXPECT_EQ(ev.Wait(0) != FALSE, c.first) << c.name;
        EXPECT_EQ(ev.Wait(0) != FALSE, c.second) << c.name;
    }
}

TEST(Sync, WaitTimesOutWhenNothingSignals) {
    CEvent ev;
    EXPECT_FALSE(ev.Wait(5));
    CEvent* both[] = {&ev, &ev};
    EXPECT_EQ(WaitForAny(both, 2, 5), WAIT_TIMEOUT);
    // A null list or a count of zero is an error, told apart from a timeout.
    EXPECT_EQ(WaitForAny(nullptr, 1, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForAny(both, 0, 0), WAIT_FAILED);
}

TEST(Sync, WaitForAnyAnswersTheSignalledOne) {
    CEvent a, b(FALSE, TRUE), c;
    CEvent* events[] = {&a, &b, &c};
    CEvent started(FALSE, TRUE);
    // Written by the waiter and read after join, which orders the two accesses without a lock.
    DWORD got = WAIT_FAILED;
    std::thread waiter([&] {
        started.SetEvent();
        got = WaitForAny(events, 3, INFINITE);
    });
    // Tells that the thread runs, not that it already waits. Both orders work, since c stays set
    // until a wait consumes it.
    ASSERT_TRUE(started.Wait(INFINITE));
    c.SetEvent();
    waiter.join();
    EXPECT_EQ(got, WAIT_OBJECT_0 + 2);
    EXPECT_FALSE(c.Wait(0));  // auto-reset: consumed by the waiter

    b.SetEvent();
    EXPECT_EQ(WaitForAny(events, 3, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForAny(events, 3, 0), WAIT_OBJECT_0 + 1);  // manual: still set
}

TEST(Sync, AutoResetReleasesOneWaiterPerSet) {
    CEvent ev;
    CEvent done(FALSE, TRUE);
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            ev.Wait(INFINITE);
            ++woken;
            done.SetEvent();
        });
    }
    // The next set has to wait for the round's thread: setting an auto-reset event that is still
    // set adds nothing, and one waiter would then never be released.
    for (int i = 1; i <= 3; ++i) {
        ev.SetEvent();
        // Wait for the waiter this set released, then check no other went through.
        while (woken < i) ASSERT_TRUE(done.Wait(INFINITE));
        // A thread counts itself before it sets done, so its set may come after this reset. The
        // next round then finds done set too early, and its loop on woken simply checks again.
        done.ResetEvent();
        EXPECT_EQ(woken, i);
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(ev.Wait(0));
}

TEST(Sync, SemaphoreCountsAcrossThreads) {
    CSemaphoreLite sem(0, 3);
    LONG prev = -1;
    EXPECT_TRUE(sem.Release(2, &prev));
    EXPECT_EQ(prev, 0);
    // 2 + 2 would pass 3, so nothing is added, yet prev still receives the current count. The two
    // units already there satisfy the next two waits, and the third times out.
    EXPECT_FALSE(sem.Release(2, &prev));  // would pass the maximum
    EXPECT_EQ(prev, 2);
    EXPECT_FALSE(sem.Release(0));
    EXPECT_TRUE(sem.Wait(0));
    EXPECT_TRUE(sem.Wait(0));
    EXPECT_FALSE(sem.Wait(1));

    // Producer/consumer: every released unit is taken exactly once.
    const int kItems = 1000;
    volatile LONG taken = 0;
    std::vector<std::thread> consumers;
    for (int t = 0; t < 3; ++t) {
        consumers.emplace_back([&] {
            while (sem.Wait(INFINITE)) {
                // The three extra units bring the count to 1001, 1002 and 1003, and each sends one
                // consumer home, so all three threads end and the total is kItems + 3.
                if (InterlockedIncrement(&taken) > kItems) return;  // the stop units
            }
        });
    }
    for (int i = 0; i < kItems; ++i) {
        while (!sem.Release(1)) std::this_thread::yield();  // full: let consumers run
    }
    for (int t = 0; t < 3; ++t) {
        while (!sem.Release(1)) std::this_thread::yield();
    }
    for (auto& t : consumers) t.join();
    EXPECT_EQ(taken, kItems + 3);
}

TEST(Sync, Interlocked) {
    volatile LONG v = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                // Two up and one down leave one per turn, so 4 threads of 10000 turns give 40000.
                InterlockedIncrement(&v);
                InterlockedIncrement(&v);
                InterlockedDecrement(&v);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(v, 40000);
    // Exchange answers the old value, whereas the decrement below answers the new one.
    EXPECT_EQ(InterlockedExchange(&v, 7), 40000);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(InterlockedDecrement(&v), 6);
}

}  // namespace
