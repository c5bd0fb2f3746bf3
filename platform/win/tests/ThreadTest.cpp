// Queues across threads. These tests start threads: they run under
// ThreadSanitizer as well (suite WinThread).
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win/tests/WinTestSupport.h"

namespace {

class WinThread : public WinTest {};

std::atomic<int> g_freed{0};
void FreePayload(UINT, WPARAM wParam, LPARAM) {
    delete reinterpret_cast<std::vector<int>*>(wParam);
    g_freed.fetch_add(1);
}

// Runs the calling thread's loop until WM_QUIT.
void RunLoop() {
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

}  // namespace

TEST_F(WinThread, PostsFromSeveralThreadsWakeTheLoopAndKeepEachSendersOrder) {
    constexpr int kSenders = 4, kEach = 500;
    std::vector<std::vector<int>> seen(kSenders);
    CRecorder rec;
    rec.answer = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        if (m != WM_USER + 1) return false;
        seen[w].push_back(static_cast<int>(l));
        size_t total = 0;
        for (auto& s : seen) total += s.size();
        if (total == kSenders * kEach) PostQuitMessage(0);
        *r = 0;
        return true;
    };
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([h, s] {
            for (int i = 0; i < kEach; ++i) PostMessage(h, WM_USER + 1, static_cast<WPARAM>(s), i);
        });
    RunLoop();  // sleeps in GetMessage until the posts arrive
    for (auto& t : senders) t.join();
    for (int s = 0; s < kSenders; ++s) {
        ASSERT_EQ(seen[s].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[s][i], i) << "sender " << s;
    }
}

TEST_F(WinThread, SendAcrossThreadsReturnsTheHandlersAnswerAndNestedSendsDoNotDeadlock) {
    CRecorder rec;
    HWND other = nullptr;
    rec.answer = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        if (m == WM_USER + 2) {
            // Sent back to the sender while it waits: it handles this in its wait.
            *r = SendMessage(other, WM_USER + 3, w, l) + 1;
            return true;
        }
        if (m == WM_COPYDATA) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
            *r = cds->dwData == 1 && cds->cbData == 4 && !memcmp(cds->lpData, "abc", 4) ? 77 : -1;
            return true;
        }
        return false;
    };
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    std::atomic<LRESULT> answer{0}, copyAnswer{0};
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        CRecorder workerRec;
        workerRec.answer = [](HWND, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
            if (m != WM_USER + 3) return false;
            *r = static_cast<LRESULT>(w) * l;
            return true;
        };
        other = CreateWindowEx(0, kPlainClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, &workerRec);
        ready = true;
        answer = SendMessage(h, WM_USER + 2, 6, 7);
        char data[4] = "abc";
        COPYDATASTRUCT cds{1, 4, data};
        copyAnswer = SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        PostMessage(h, WM_NULL, 0, 0);
        PostThreadMessage(GetWindowThreadProcessId(h, nullptr), WM_QUIT, 0, 0);
        DestroyWindow(other);
    });
    RunLoop();
    worker.join();
    EXPECT_TRUE(ready);
    EXPECT_EQ(answer.load(), 43);
    EXPECT_EQ(copyAnswer.load(), 77);
}

TEST_F(WinThread, SendTimesOutAgainstABusyThreadAndFailsAgainstAnEndedOne) {
    CEvent go(FALSE, TRUE), made(FALSE, TRUE);
    HWND theirs = nullptr;
    DWORD theirThread = 0;
    std::thread worker([&] {
        theirs = CreateWindowEx(0, kPlainClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE);
        theirThread = GetCurrentThreadId();
        made.SetEvent();
        go.Wait();  // never reads its queue
    });
    made.Wait();
    DWORD_PTR result = 5;
    EXPECT_EQ(SendMessageTimeout(theirs, WM_USER, 0, 0, SMTO_NORMAL, 30, &result), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(result, 5u);
    EXPECT_FALSE(DestroyWindow(theirs));  // not the owner
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(PostThreadMessage(theirThread, WM_USER, 0, 0));
    go.SetEvent();
    worker.join();
    EXPECT_FALSE(IsWindow(theirs));  // its thread took it along
    EXPECT_EQ(SendMessage(theirs, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostThreadMessage(theirThread, WM_USER, 0, 0));
}

TEST_F(WinThread, AThreadThatEndsFreesWhatItsQueuedMessagesOwned) {
    g_freed = 0;
    CEvent go(FALSE, TRUE), made(FALSE, TRUE);
    HWND theirs = nullptr;
    DWORD theirThread = 0;
    std::thread worker([&] {
        MSG m;
        PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the queue
        theirs = CreateWindowEx(0, kPlainClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE);
        theirThread = GetCurrentThreadId();
        made.SetEvent();
        go.Wait();
    });
    made.Wait();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PostMessage(theirs, WM_USER, reinterpret_cast<WPARAM>(new std::vector<int>(100, i)), 0,
                                FreePayload));
        ASSERT_TRUE(PostThreadMessage(theirThread, WM_USER,
                                      reinterpret_cast<WPARAM>(new std::vector<int>(10)), 0, FreePayload));
    }
    go.SetEvent();
    worker.join();
    EXPECT_EQ(g_freed.load(), 6);  // and AddressSanitizer finds nothing left
    auto* refused = new std::vector<int>(1);
    EXPECT_FALSE(PostMessage(theirs, WM_USER, reinterpret_cast<WPARAM>(refused), 0, FreePayload));
    delete refused;  // the poster keeps a refused payload
    EXPECT_EQ(g_freed.load(), 6);
}

TEST_F(WinThread, APostToAWindowDestroyedMeanwhileFailsAndThePosterFrees) {
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    CEvent destroyed(FALSE, TRUE);
    std::atomic<bool> refused{false};
    std::thread poster([&] {
        destroyed.Wait();
        auto* payload = new std::vector<int>(50);
        if (!PostMessage(h, WM_USER, reinterpret_cast<WPARAM>(payload), 0, FreePayload)) {
            refused = true;
            delete payload;
        }
    });
    DestroyWindow(h);
    destroyed.SetEvent();
    poster.join();
    EXPECT_TRUE(refused);
}

TEST_F(WinThread, ABlockingWaitOnTheUiThreadDispatchesNothingAndRunsItsHook) {
    CRecorder rec;
    rec.only = {WM_USER + 4, WM_PAINT, WM_LBUTTONDOWN};
    HWND h = Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    rec.log.clear();
    SetAppMainWindow(h);
    // The window system meanwhile: exposed (shown again at once, painted
    // later) and a click (kept for the loop).
    PushWindowEvent(h, SDL_WINDOWEVENT_EXPOSED);
    PushButton(h, SDL_BUTTON_LEFT, true, 1, 1);
    std::atomic<int> hookRuns{0};
    CEvent hookRan(FALSE, TRUE);
    SetBlockingWaitHook([&](HWND main) {
        EXPECT_EQ(main, h);
        hookRuns.fetch_add(1);
        hookRan.SetEvent();
    });
    CEvent reply(FALSE, TRUE), stop(FALSE, TRUE);
    std::thread socket([&] {
        PostMessage(h, WM_USER + 4, 0, 0);  // wakes the wait, stays queued
        hookRan.Wait();
        reply.SetEvent();
    });
    CEvent* events[] = {&stop, &reply};
    EXPECT_EQ(PlatWaitForEvents(events, 2, 5000), WAIT_OBJECT_0 + 1);
    socket.join();
    EXPECT_TRUE(rec.log.empty());  // nothing dispatched while it waited
    EXPECT_GE(hookRuns.load(), 1);
    Pump();
    std::vector<UINT> want = {WM_USER + 4, WM_LBUTTONDOWN, WM_PAINT};
    EXPECT_EQ(rec.Messages(), want);
    PushButton(h, SDL_BUTTON_LEFT, false, 1, 1);
    Pump();
    EXPECT_EQ(PlatWaitForEvents(events, 1, 20), WAIT_TIMEOUT);
    EXPECT_EQ(PlatWaitForEvents(nullptr, 1, 20), WAIT_FAILED);
    SetBlockingWaitHook(nullptr);
}

TEST_F(WinThread, AMessageOnlyWindowServesAWorkerLoop) {
    std::atomic<int> handled{0};
    std::atomic<DWORD> tid{0};
    HWND hidden = nullptr;
    CEvent made(FALSE, TRUE);
    std::thread worker([&] {
        CRecorder rec;
        rec.answer = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != WM_USER + 7) return false;
            handled.fetch_add(1);
            *r = 0;
            return true;
        };
        hidden = CreateWindowEx(0, kPlainClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, &rec);
        tid = GetCurrentThreadId();
        made.SetEvent();
        RunLoop();
        DestroyWindow(hidden);
    });
    made.Wait();
    for (int i = 0; i < 10; ++i) PostMessage(hidden, WM_USER + 7, 0, 0);
    PostThreadMessage(tid, WM_QUIT, 0, 0);
    worker.join();
    EXPECT_EQ(handled.load(), 10);
    EXPECT_EQ(SdlWindow(hidden), nullptr);
}

// The socket library's start-up hand-shake relies on this: a post to a thread
// fails until the thread has a queue, and succeeds once it made one.
TEST_F(WinThread, PostThreadMessageFailsUntilTheThreadHasAQueue) {
    std::atomic<DWORD> tid{0};
    CEvent known(FALSE, TRUE), tried(FALSE, TRUE), queued(FALSE, TRUE);
    std::atomic<WPARAM> got{0};
    std::thread worker([&] {
        tid = GetCurrentThreadId();  // no queue yet
        known.SetEvent();
        tried.Wait();
        MSG m;
        PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        queued.SetEvent();
        if (GetMessage(&m, nullptr, 0, 0) > 0) got = m.wParam;
    });
    known.Wait();
    EXPECT_FALSE(PostThreadMessage(tid, WM_USER, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    tried.SetEvent();
    queued.Wait();
    EXPECT_TRUE(PostThreadMessage(tid, WM_USER, 2, 0));
    worker.join();
    EXPECT_EQ(got.load(), 2u);
}

namespace {

struct StartedJob {
    CEvent made{FALSE, TRUE};
    CEvent go{FALSE, TRUE};
    DWORD dwSeenId = 0;
    HWND hidden = nullptr;
};

DWORD RunStartedJob(LPVOID p) {
    auto* job = static_cast<StartedJob*>(p);
    job->dwSeenId = GetCurrentThreadId();
    job->hidden = CreateWindowEx(0, kPlainClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE);
    job->made.SetEvent();
    job->go.Wait();
    return 77;
}

// Spins until the thread sleeps in one of the layer's blocking waits, so
// what comes next must wake it.
void UntilAsleep(DWORD tid) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(winimpl::S().mu);
            auto it = winimpl::S().queues.find(tid);
            if (it != winimpl::S().queues.end() && it->second->eventWaiting &&
                (it->second->asleep || it->second->sdlWaiting))
                return;
        }
        std::this_thread::yield();
    }
}

}  // namespace

// A waiter that sees the end also finds the thread's queue and windows gone
// and what its queued messages owned freed (the socket library frees its
// connection state on that word).
TEST_F(WinThread, AStartedThreadHasItsIdAtOnceAndIsGoneWithItsQueueWhenItsEndIsSeen) {
    g_freed = 0;
    StartedJob job;
    DWORD id = 0;
    HANDLE h = PlatBeginThread(RunStartedJob, &job, &id);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(id, 0u);
    job.made.Wait();
    EXPECT_EQ(job.dwSeenId, id);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(PlatWaitForThread(h, 10), WAIT_TIMEOUT);
    ASSERT_TRUE(
        PostThreadMessage(id, WM_USER, reinterpret_cast<WPARAM>(new std::vector<int>(3)), 0, FreePayload));
    ASSERT_TRUE(
        PostMessage(job.hidden, WM_USER, reinterpret_cast<WPARAM>(new std::vector<int>(4)), 0, FreePayload));
    job.go.SetEvent();
    ASSERT_EQ(PlatWaitForThread(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(g_freed.load(), 2);
    EXPECT_FALSE(IsWindow(job.hidden));
    EXPECT_FALSE(PostThreadMessage(id, WM_USER, 0, 0));
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 77u);
    EXPECT_TRUE(PlatCloseThread(h));

    EXPECT_EQ(PlatBeginThread(nullptr, nullptr, &id), nullptr);
    EXPECT_EQ(PlatWaitForThread(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
}

namespace {

// Set when the thread's own objects go: after everything the layer does at
// the thread's end.
std::atomic<bool> g_threadGone{false};
struct GoneFlag {
    ~GoneFlag() { g_threadGone.store(true); }
};

DWORD RunJobAndFlagTheEnd(LPVOID p) {
    thread_local GoneFlag s_flag;
    return RunStartedJob(p);
}

}  // namespace

// The handle of a thread that still runs can go first; the thread finishes
// on its own (AddressSanitizer checks what it touches on the way out).
TEST_F(WinThread, ClosingTheHandleOfARunningThreadLetsItFinish) {
    StartedJob job;
    HANDLE h = PlatBeginThread(RunJobAndFlagTheEnd, &job, nullptr);
    ASSERT_NE(h, nullptr);
    job.made.Wait();
    EXPECT_TRUE(PlatCloseThread(h));
    job.go.SetEvent();
    while (!g_threadGone.load()) std::this_thread::yield();
}

// The wait with the queue: on a worker thread and on the user-interface
// thread alike it ends for a message of its own thread (already there or
// posted while it waits; the message stays queued) and for its events, and
// not for a message of another thread.
TEST_F(WinThread, AMessageWaitEndsForItsEventsAndForItsOwnThreadsMessages) {
    auto cases = [](const char* where) {
        SCOPED_TRACE(where);
        const DWORD me = GetCurrentThreadId();
        MSG m;
        EXPECT_EQ(PlatMsgWaitForEvents(nullptr, 0, 10), WAIT_TIMEOUT);  // makes the queue too
        EXPECT_EQ(PlatMsgWaitForEvents(nullptr, -1, 10), WAIT_FAILED);
        EXPECT_EQ(PlatMsgWaitForEvents(nullptr, 1, 10), WAIT_FAILED);

        ASSERT_TRUE(PostThreadMessage(me, WM_USER + 9, 1, 0));
        EXPECT_EQ(PlatMsgWaitForEvents(nullptr, 0, 0), WAIT_OBJECT_0);
        ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE));

        CEvent ownPosted(FALSE, TRUE), phase2(FALSE, TRUE), phase3(FALSE, TRUE);
        CEvent stop(FALSE, TRUE), reply(FALSE, FALSE);
        std::thread other([&] {
            MSG om;
            PeekMessage(&om, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            PostThreadMessage(GetCurrentThreadId(), WM_USER + 8, 0, 0);
            ownPosted.SetEvent();
            phase2.Wait();
            UntilAsleep(me);
            reply.SetEvent();
            phase3.Wait();
            UntilAsleep(me);
            PostThreadMessage(me, WM_USER + 9, 2, 0);
        });
        ownPosted.Wait();
        EXPECT_EQ(PlatMsgWaitForEvents(nullptr, 0, 10), WAIT_TIMEOUT);
        CEvent* events[] = {&stop, &reply};
        // A wake that goes missing shows as the wait running into its time-out.
        auto start = std::chrono::steady_clock::now();
        phase2.SetEvent();
        EXPECT_EQ(PlatMsgWaitForEvents(events, 2, 60000), WAIT_OBJECT_0 + 1);
        phase3.SetEvent();
        EXPECT_EQ(PlatMsgWaitForEvents(events, 2, 60000), WAIT_OBJECT_0 + 2);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        other.join();
        ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE));
        EXPECT_EQ(m.wParam, 2u);
    };
    // The worker first: run alone, the process has no video yet, so nothing
    // but the wait itself makes SetEvent wake it.
    std::thread worker([&] { cases("worker thread"); });
    worker.join();
    CRecorder rec;
    Make(&rec, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();  // this thread now runs the window system
    ASSERT_TRUE(winimpl::OnSdlThread());
    cases("user-interface thread");
}
