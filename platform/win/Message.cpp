// Message queues: posting, sending, retrieval and dispatch, timers and the
// blocking waits.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/base/Clock.h"
#include "platform/win/HallChannel.h"
#include "platform/win/WinImpl.h"

namespace winimpl {

namespace {

// A filter value that is no real window: MatchesWindowLocked then accepts only messages with a
// null window. GetMessage and PeekMessage must let it pass before their IsWindow test, which would
// otherwise turn it away.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(~uintptr_t{0});

// Guards g_waitHook alone. It is separate from S().mu, so installing a hook does not contend with
// the queues.
std::mutex g_hookMutex;
std::function<void(HWND)> g_waitHook;

// The pair 0, 0 means no filter; otherwise both ends are inclusive. With mn = 5 and mx = 9,
// messages 5 and 9 pass and 10 does not. With mn = 5 and mx = 0 nothing passes, since only the
// double zero is special.
bool InRange(UINT msg, UINT mn, UINT mx) {
    return (mn == 0 && mx == 0) || (msg >= mn && msg <= mx);
}

bool MatchesWindowLocked(HWND msgWnd, HWND hFilter) {
    if (!hFilter) return true;
    if (hFilter == kThreadMessagesOnly) return msgWnd == nullptr;
    return msgWnd && IsDescendantLocked(HandleToUlong(msgWnd), HandleToUlong(hFilter));
}

// Handles one message another thread sent to this one. False when none waits.
bool HandleOneSent(const std::shared_ptr<ThreadQueue>& q) {
    // The record is shared with the sender. If the sender times out while the procedure runs, this
    // reference keeps the message, and the copied data block in it, alive until the results are
    // stored.
    std::shared_ptr<SentMsg> s;
    bool alive;
    {
        // The message is taken off the queue and the window checked under one lock, but the
        // procedure runs after the lock is dropped: it may send, post or set timers, and each of
        // those takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(S().mu);
        if (q->sent.empty()) return false;
        s = q->sent.front();
        q->sent.pop_front();
        auto w = FindLocked(s->hwnd);
        alive = w && w->owner == q && !w->destroying;
    }
    LRESULT r = 0;
    // A window that has gone, is being destroyed or now belongs to another queue gets no call. The
    // sender still has to be released, so the record completes with result 0 and ok = false, which
    // SendImpl turns into an invalid handle error.
    if (alive) {
        LPARAM lp = s->lParam;
        // Points the handler at the copy inside the record instead of the sender's own structure,
        // which may be freed already if the sender gave up.
        if (s->msg == WM_COPYDATA && s->lParam) lp = reinterpret_cast<LPARAM>(&s->copy);
        r = CallProc(s->hwnd, s->msg, s->wParam, lp);
    }
    // The result is stored under the lock before the wake, because SendImpl reads done, ok and
    // result under the same lock. The sender sleeps on its own queue, so that queue is the one to
    // wake.
    std::lock_guard<std::mutex> lock(S().mu);
    s->result = r;
    s->ok = alive;
    s->done = true;
    if (s->sender) WakeLocked(*s->sender);
    return true;
}

// Milliseconds until the first timer of the queue is due; -1 without timers.
int NextTimerDelayLocked(const ThreadQueue& q) {
    if (q.timers.empty()) return -1;
    DWORD now = GetTickCount();
    int best = 0x7FFFFFFF;
    // The unsigned difference read as a signed number survives the wrap of the tick count: due =
    // 0x10 and now = 0xFFFFFFF0 give 32 ms to go. An overdue timer comes out negative and is
    // raised to 0 below, since a negative time-out would mean an endless sleep.
    for (const TimerRec& t : q.timers) best = std::min(best, static_cast<int>(t.due - now));
    return std::max(best, 0);
}

// Sleeps until the queue's sequence moves past 'seen', or the time-out (ms,
// -1 for none) runs out. The SDL thread with a native driver sleeps in SDL so
// window-system events wake it too; whatever SDL hands over is kept.
void SleepLocked(std::unique_lock<std::mutex>& lock, const std::shared_ptr<ThreadQueue>& q, uint64_t seen,
                 int timeoutMs) {
    // The caller reads seq before it looks for work. If something arrived between that look and
    // this call, the numbers differ and the sleep is skipped, so no wake is lost. The lock is held
    // on entry and again on return.
    if (q->seq != seen) return;
    // The SDL branches can return without seq having moved, for instance after a window-system
    // event. Callers therefore have to loop and look again instead of taking the return as proof
    // of work.
    if (OnSdlThread() && NativeWait() && !S().sdlWindows.empty()) {
        // Set before the lock is released, so a thread that takes the lock to post can see that
        // this one waits in the window system and not on the condition variable.
        q->sdlWaiting = true;
        lock.unlock();
        if (X11WakeInUse()) {
            X11Wait(timeoutMs);
            lock.lock();
            q->sdlWaiting = false;
            q->wakePending = false;
            return;
        }
        SDL_Event ev;
        int got = SDL_WaitEventTimeout(&ev, timeoutMs);
        NoteSdlWaited();
        lock.lock();
        q->sdlWaiting = false;
        if (got) {
            // The wake event carries no content of its own; it only ends the wait, so the pending
            // mark is cleared and the event dropped. Other events have already left SDL's queue
            // and would be lost if they were not stashed.
            if (ev.type == WakeEventType())
                q->wakePending = false;
            else
                StashEvent(ev);
        }
        return;
    }
    // The predicate makes spurious wake-ups of the condition variable harmless: the wait goes on
    // until seq moves or the time runs out.
    auto moved = [&] { return q->seq != seen; };
    q->asleep = true;
    if (timeoutMs < 0)
        q->cv.wait(lock, moved);
    else
        q->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), moved);
    q->asleep = false;
}

// Quit is kept apart from Message because the quit flag is handed out even when WM_QUIT lies
// outside the caller's filter.
enum class Got { None, Message, Quit };

// The common core of GetMessage and PeekMessage. Each turn tries the sources in a fixed order:
// sent messages, posted ones, the quit flag, input, painting, timers. Whenever the lock was
// dropped for outside work, the loop starts over, so a later source does not overtake something
// that arrived in an earlier one meanwhile.
Got Retrieve(LPMSG out, HWND hFilter, UINT mn, UINT mx, bool remove, bool wait) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    const bool sdl = OnSdlThread();
    for (;;) {
        if (sdl) SyncSdlWindows();
        // Sent messages are answered here even for a peek that removes nothing, and regardless of
        // the filter. They never come back to the caller; they are only run on the way.
        if (HandleOneSent(q)) continue;
        std::unique_lock<std::mutex> lock(S().mu);
        // A message may have been sent between the call above and taking the lock. It goes back to
        // the top to be run without the lock.
        if (!q->sent.empty()) continue;
        // Taken under the same lock as the scans below. SleepLocked compares against it, so
        // anything added after this point cancels the sleep.
        uint64_t seen = q->seq;

        // Posted messages; those of windows that are gone are released.
        bool retry = false;
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            if (!InRange(it->message, mn, mx) || !MatchesWindowLocked(it->hwnd, hFilter)) continue;
            if (it->hwnd && !FindLocked(it->hwnd)) {
                MSG dead = *it;
                q->posted.erase(it);
                // The release function is outside code and must not run under the lock. Once it is
                // dropped, other threads may change the queue and invalidate the iterator, hence
                // the copy in dead and the restart through retry.
                lock.unlock();
                if (dead.pfnRelease) dead.pfnRelease(dead.message, dead.wParam, dead.lParam);
                retry = true;
                break;
            }
            *out = *it;
            if (remove) q->posted.erase(it);
            return Got::Message;
        }
        if (retry) continue;

        // The quit flag comes after the matching posted messages, so those posted before
        // PostQuitMessage are still delivered. It ignores window and range filters, and stays set
        // until a removing call takes it.
        if (q->quit) {
            if (remove) q->quit = false;
            *out = MSG{nullptr,       WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, GetTickCount(),
                       S().cursorPos, nullptr};
            return Got::Quit;
        }

        // Input, translated from the window system one event at a time.
        for (auto it = q->input.begin(); it != q->input.end(); ++it) {
            if (!InRange(it->msg.message, mn, mx) || !MatchesWindowLocked(it->msg.hwnd, hFilter)) continue;
            // Copied before the erase, because the element is needed for the key state and the
            // cursor message after it has left the queue.
            InputMsg m = *it;
            *out = m.msg;
            if (!remove) return Got::Message;
            q->input.erase(it);
            lock.unlock();
            // Key state changes when the message is taken, not when the event arrives, so the
            // program sees keys as they stood at the message it is handling. A peek without
            // removal leaves the state alone.
            ApplyKeyState(m);
            // The window hears about the cursor before its mouse message is returned. SendMessage
            // runs the procedure directly if the window is this thread's own, so the lock must be
            // free here.
            if (m.setCursorFirst && IsWindow(m.msg.hwnd))
                SendMessage(m.msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.msg.hwnd),
                            MAKELPARAM(HTCLIENT, static_cast<int>(m.msg.message)));
            return Got::Message;
        }
        if (sdl) {
            lock.unlock();
            // Translation runs unlocked. After a translated event the loop restarts, so what was
            // added is picked up by the scans above, in their normal order and through the
            // caller's filter.
            if (TranslateOneEvent(q)) continue;
            lock.lock();
            // Something was queued while the lock was free. Painting and timers rank lower, so it
            // is looked at first.
            if (q->seq != seen) continue;
        }

        if (InRange(WM_PAINT, mn, mx)) {
            // WM_PAINT is never stored in a queue: it is made up on the spot, and nothing is
            // removed here even when remove is set. It returns for as long as FindPaintLocked
            // keeps naming a window.
            if (DWORD id = FindPaintLocked(*q, hFilter)) {
                *out = MSG{UlongToHandle(id), WM_PAINT, 0, 0, GetTickCount(), S().cursorPos, nullptr};
                return Got::Message;
            }
        }

        if (InRange(WM_TIMER, mn, mx)) {
            DWORD now = GetTickCount();
            // Picks the due timer that has waited longest; of two due at the same tick, the one
            // created first wins. This keeps a fast timer from starving a slower one that fell due
            // earlier.
            TimerRec* best = nullptr;
            for (TimerRec& t : q->timers) {
                if (!MatchesWindowLocked(UlongToHandle(t.hwnd), hFilter)) continue;
                if (static_cast<int32_t>(now - t.due) < 0) continue;
                if (!best || static_cast<int32_t>(t.due - best->due) < 0 ||
                    (t.due == best->due && t.seq < best->seq))
                    best = &t;
            }
            if (best) {
                *out = MSG{UlongToHandle(best->hwnd),
                           WM_TIMER,
                           best->id,
                           reinterpret_cast<LPARAM>(best->proc),
                           now,
                           S().cursorPos,
                           nullptr};
                // A peek leaves the due time alone, so the same timer is found again by the next
                // call.
                if (remove) {
                    // Stay on the grid: one message for a late loop, the next on time.
                    DWORD missed = (now - best->due) / best->elapse + 1;
                    // With due = 1000, elapse = 100 and now = 1250, missed is 250 / 100 + 1 = 3
                    // and the new due time is 1300: one message stands for the ticks at 1000, 1100
                    // and 1200. Division by zero cannot occur, as SetTimer clamps elapse to a
                    // minimum.
                    best->due += missed * best->elapse;
                }
                return Got::Message;
            }
        }

        // Collected drawing goes to the screen only once no message is left, both here and before
        // the sleep below. A program that peeks in a loop therefore presents when it runs idle,
        // not after each message.
        if (!wait) {
            lock.unlock();
            if (sdl) FlushPresents();
            return Got::None;
        }
        int timeout = NextTimerDelayLocked(*q);
        if (sdl) {
            lock.unlock();
            FlushPresents();
            lock.lock();
        }
        // seen still dates from the top of this turn, so a message that came in during the flush
        // makes this return at once.
        SleepLocked(lock, q, seen, timeout);
    }
}

// Delivers a message and waits for its result. On the window's own thread it is a plain call;
// otherwise a SentMsg is queued to the owner and this thread waits until HandleOneSent marks it
// done. *pOk tells a real result of 0 from a failure, for which the last error is set.
LRESULT SendImpl(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT fuFlags, DWORD timeoutMs,
                 bool* pOk) {
    *pOk = false;
    std::shared_ptr<SentMsg> s;
    std::shared_ptr<ThreadQueue> me, target;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        me = CurrentQueueLocked();
        target = w->owner;
        // s stays null on this path, and that is what selects the direct call after the lock is
        // gone. A window being destroyed is still reached from its own thread; only sends from
        // other threads are refused.
        if (target == me) {
            // Handled below, without the lock.
        } else {
            if (!target->alive || w->destroying) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            s = std::make_shared<SentMsg>();
            s->hwnd = w->id;
            s->msg = uMsg;
            s->wParam = wParam;
            s->lParam = lParam;
            s->sender = me;
            if (uMsg == WM_COPYDATA && lParam) {
                // The receiver works on a copy, so a sender that gives up
                // (time-out) can free its block at once.
                const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
                s->copy = *cds;
                if (cds->lpData && cds->cbData) {
                    // The bytes are copied into the record and the copied structure is pointed at
                    // them, so the receiver sees memory that lives as long as the SentMsg does.
                    const auto* p = static_cast<const uint8_t*>(cds->lpData);
                    s->copyBytes.assign(p, p + cds->cbData);
                    s->copy.lpData = s->copyBytes.data();
                } else {
                    s->copy.lpData = nullptr;
                }
            }
            target->sent.push_back(s);
            WakeLocked(*target);
        }
    }
    if (!s) {
        *pOk = true;
        return CallProc(HandleToUlong(hWnd), uMsg, wParam, lParam);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::unique_lock<std::mutex> lock(S().mu);
        if (s->done) break;
        // While it waits, the thread answers what others send to it. Without this, two threads
        // sending to each other would both wait forever. SMTO_BLOCK gives that up on the caller's
        // request.
        if (!(fuFlags & SMTO_BLOCK) && !me->sent.empty()) {
            lock.unlock();
            // Runs a window procedure, which may itself send and wait, so the lock is released
            // first and done is checked afresh afterwards.
            HandleOneSent(me);
            continue;
        }
        if (timeoutMs != INFINITE && std::chrono::steady_clock::now() >= deadline) {
            // Withdraws the message if the receiver has not taken it yet. If it has, nothing is
            // found to erase and the procedure runs to its end; its result goes into the shared
            // record, where nobody reads it.
            std::erase(target->sent, s);
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        uint64_t seen = me->seq;
        // Both conditions are needed: done ends the wait, while a moved seq may mean a message
        // sent to this thread that has to be answered first.
        auto moved = [&] { return me->seq != seen || s->done; };
        if (timeoutMs == INFINITE)
            me->cv.wait(lock, moved);
        else
            me->cv.wait_until(lock, deadline, moved);
    }
    std::lock_guard<std::mutex> lock(S().mu);
    *pOk = s->ok;
    if (!s->ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return s->result;
}

}  // namespace

}  // namespace winimpl

using namespace winimpl;

// Queues a message and returns without waiting. When it returns FALSE for a missing or dying
// window, pfnRelease has not been called, so the payload still belongs to the caller.
BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, MSGRELEASEPROC pfnRelease) {
    // What the hall receives is a copy: the poster keeps its payload.
    if (IsHallWindowId(hWnd)) return HallPost(uMsg, wParam, lParam);
    if (!hWnd) return PostThreadMessage(GetCurrentThreadId(), uMsg, wParam, lParam, pfnRelease);
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w || w->destroying || !w->owner->alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->owner->posted.push_back(MSG{hWnd, uMsg, wParam, lParam, GetTickCount(), S().cursorPos, pfnRelease});
    WakeLocked(*w->owner);
    return TRUE;
}

// The target needs a live entry in the queue table; a thread without one gives
// ERROR_INVALID_THREAD_ID. The message has a null window, so DispatchMessage will not deliver it:
// the thread's own loop has to look at it.
BOOL PostThreadMessage(DWORD idThread, UINT uMsg, WPARAM wParam, LPARAM lParam, MSGRELEASEPROC pfnRelease) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto it = S().queues.find(idThread);
    if (it == S().queues.end() || !it->second->alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    it->second->posted.push_back(
        MSG{nullptr, uMsg, wParam, lParam, GetTickCount(), S().cursorPos, pfnRelease});
    WakeLocked(*it->second);
    return TRUE;
}

// Sets a flag instead of queueing a message, so Retrieve can hold it back behind posted messages.
// A second call before the flag is taken just replaces the exit code.
void PostQuitMessage(int nExitCode) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto q = CurrentQueueLocked();
    q->quit = true;
    q->quitCode = nExitCode;
    WakeLocked(*q);
}

LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (IsHallWindowId(hWnd)) {
        LRESULT r = 0;
        return HallSend(uMsg, wParam, lParam, INFINITE, &r) ? r : 0;
    }
    bool ok;
    return SendImpl(hWnd, uMsg, wParam, lParam, SMTO_NORMAL, INFINITE, &ok);
}

// Returns 1 only if the message was handled in time. On 0, *lpdwResult is left as it was, so
// callers must not read it then.
LRESULT SendMessageTimeout(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                           DWORD_PTR* lpdwResult) {
    if (IsHallWindowId(hWnd)) {
        LRESULT r = 0;
        if (!HallSend(uMsg, wParam, lParam, uTimeout, &r)) return 0;
        if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(r);
        return 1;
    }
    bool ok;
    LRESULT r =
        SendImpl(hWnd, uMsg, wParam, lParam, fuFlags, uTimeout == INFINITE ? INFINITE - 1 : uTimeout, &ok);
    if (!ok) return 0;
    if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(r);
    return 1;
}

// Returns -1 for a bad argument, which a bare while (GetMessage(...)) takes for true; loops should
// test for a value above 0.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) return -1;
    if (hWnd && hWnd != kThreadMessagesOnly && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // A WM_QUIT posted like any message ends the loop as well.
    Got got = Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
    return got == Got::Quit || lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

// Without PM_REMOVE the message stays where it is and the next call finds it again. Messages sent
// by other threads are run in either case.
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    if (hWnd && hWnd != kThreadMessagesOnly && !IsWindow(hWnd)) return FALSE;
    return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0, false) !=
                   Got::None
               ? TRUE
               : FALSE;
}

// Makes WM_CHAR for four control keys only: Backspace 8, Tab 9, Enter 13 and Escape 27. Other key
// presses return TRUE without producing a character here.
BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || lpMsg->message != WM_KEYDOWN) return FALSE;
    WPARAM ch = 0;
    switch (static_cast<int>(lpMsg->wParam)) {
        case VK_BACK:
            ch = 8;
            break;
        case VK_TAB:
            ch = 9;
            break;
        case VK_RETURN:
            ch = 13;
            break;
        case VK_ESCAPE:
            ch = 27;
            break;
        default:
            return TRUE;
    }
    std::lock_guard<std::mutex> lock(S().mu);
    auto q = CurrentQueueLocked();
    InputMsg m;
    m.msg = *lpMsg;
    m.msg.message = WM_CHAR;
    m.msg.wParam = ch;
    m.msg.pfnRelease = nullptr;
    // Goes to the front, so the character follows its key press directly and is not overtaken by
    // input that was already waiting.
    q->input.push_front(m);
    WakeLocked(*q);
    return TRUE;
}

// Hands a retrieved message to its receiver: a timer procedure, or the procedure of the window.
// The window may have died since retrieval, so it is looked up again, and the calls are made
// without the lock.
LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
        // Only a live timer's own procedure is called: lParam of a posted
        // WM_TIMER is never taken for a function.
        TIMERPROC proc = nullptr;
        {
            std::lock_guard<std::mutex> lock(S().mu);
            auto q = CurrentQueueLocked();
            for (const TimerRec& t : q->timers)
                if (t.hwnd == HandleToUlong(lpMsg->hwnd) && t.id == lpMsg->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == lpMsg->lParam)
                    proc = t.proc;
        }
        // proc stays null if the timer was killed, or given another procedure, between retrieval
        // and dispatch; the message is then dropped.
        if (proc) proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (!lpMsg->hwnd) return 0;
    bool alive;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(lpMsg->hwnd);
        alive = w && !w->destroying;
    }
    // No handler will see this message, so its payload is released here; otherwise it would leak.
    if (!alive) {
        if (lpMsg->pfnRelease) lpMsg->pfnRelease(lpMsg->message, lpMsg->wParam, lpMsg->lParam);
        return 0;
    }
    LRESULT r = CallProc(HandleToUlong(lpMsg->hwnd), lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    // A posted WM_COPYDATA (the hall's records) carries a block the queue
    // owns: the handler only reads it, as it would a sent one.
    if (lpMsg->message == WM_COPYDATA && lpMsg->pfnRelease)
        lpMsg->pfnRelease(lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    return r;
}

// Creates a timer or resets an existing one with the same window and id. The record goes into the
// queue of the window's owner, so WM_TIMER turns up in that thread's loop even if another thread
// made the call.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::lock_guard<std::mutex> lock(S().mu);
    std::shared_ptr<ThreadQueue> q;
    DWORD hid = 0;
    if (hWnd) {
        auto w = FindLocked(hWnd);
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        q = w->owner;
        hid = w->id;
    } else {
        q = CurrentQueueLocked();
        auto taken = [&](UINT_PTR id) {
            return std::any_of(q->timers.begin(), q->timers.end(),
                               [&](const TimerRec& t) { return t.hwnd == 0 && t.id == id; });
        };
        // Without a window, the caller's id counts only if it names an existing timer of this
        // queue, which is then reset. Any other id is replaced by a generated one, so callers must
        // keep the returned value for KillTimer.
        if (nIDEvent == 0 || !taken(nIDEvent)) {
            do {
                nIDEvent = S().nextTimerId++;
                if (S().nextTimerId == 0) S().nextTimerId = 0x7FF00000;
            } while (nIDEvent == 0 || taken(nIDEvent));
        }
    }
    // Win32's bounds, which callers rely on: no timer runs faster than every
    // 10 ms, and a longer period than the maximum would wrap the due time.
    UINT elapse = std::clamp(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    DWORD due = GetTickCount() + elapse;
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const TimerRec& t) { return t.hwnd == hid && t.id == nIDEvent; });
    // A reset starts a full new period but keeps the timer's seq, and with it its rank among
    // timers due at the same tick.
    if (it != q->timers.end()) {
        it->elapse = elapse;
        it->due = due;
        it->proc = lpTimerFunc;
    } else {
        q->timers.push_back(TimerRec{hid, nIDEvent, elapse, due, lpTimerFunc, ++S().timerSeq});
    }
    // The owner may be asleep with a time-out worked out from the old timers; waking it makes it
    // compute a new one.
    WakeLocked(*q);
    // A window timer may have the id 0, but 0 as a return value means failure, so 1 is returned.
    // The record keeps id 0, and that is the id KillTimer needs.
    if (hWnd) return nIDEvent ? nIDEvent : 1;
    return nIDEvent;
}

// Since WM_TIMER is generated by Retrieve and not stored, there are no queued ticks to clear out.
// Unlike SetTimer, this also accepts a window that is being destroyed.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    std::lock_guard<std::mutex> lock(S().mu);
    std::shared_ptr<ThreadQueue> q;
    DWORD hid = 0;
    if (hWnd) {
        auto w = FindLocked(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->owner;
        hid = w->id;
    } else {
        q = CurrentQueueLocked();
    }
    size_t n = std::erase_if(q->timers, [&](const TimerRec& t) { return t.hwnd == hid && t.id == uIDEvent; });
    return n ? TRUE : FALSE;
}

namespace winimpl {

namespace {

// A message GetMessage would hand out without waiting for time to pass.
bool HasInputLocked(const ThreadQueue& q) {
    return !q.posted.empty() || !q.sent.empty() || q.quit || !q.input.empty();
}

// The blocking wait. The user-interface thread keeps its windows answered
// meanwhile; bQueue also ends the wait for the calling thread's queue.
DWORD WaitEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs, bool bQueue) {
    const bool sdl = OnSdlThread();
    if (!sdl && !bQueue) return WaitForAny(ppEvents, nCount, dwMs);
    EnsureEventWake();
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(S().mu);
        // The flag and the count are undone at the single exit below. Leave the loop with break
        // only: a return from inside would keep the waiter counted for good.
        q->eventWaiting = true;
        S().eventWaiters.fetch_add(1);
    }
    // A test that does not block. With no events it reports a time-out, which makes a wait for
    // messages alone possible.
    auto poll = [&] { return nCount > 0 ? WaitForAny(ppEvents, nCount, 0) : WAIT_TIMEOUT; };
    DWORD result;
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(S().mu);
            // Read before the events are polled, so a wake that comes after the poll still cancels
            // the sleep at the end of this turn.
            seen = q->seq;
        }
        result = poll();
        if (result != WAIT_TIMEOUT) break;
        if (sdl) AbsorbEvents(q);
        if (bQueue) {
            std::lock_guard<std::mutex> lock(S().mu);
            if (HasInputLocked(*q)) {
                // One past the last event index: with two events, a waiting message gives
                // WAIT_OBJECT_0 + 2. If an event is signalled as well, the event wins, as it was
                // polled first.
                result = WAIT_OBJECT_0 + static_cast<DWORD>(nCount);
                break;
            }
        }
        if (sdl) {
            std::function<void(HWND)> hook;
            {
                std::lock_guard<std::mutex> lock(g_hookMutex);
                hook = g_waitHook;
            }
            // Called on a copy with no mutex held, so the hook may take S().mu or install another
            // hook. It runs on each turn of the loop and should be cheap when there is nothing to
            // do.
            if (hook) hook(GetAppMainWindow());
        }
        int timeout = -1;
        if (dwMs != INFINITE) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            // Counted from the start of the wait, so wake-ups do not prolong it: with dwMs = 500
            // and 200 ms spent, 300 remain. The 64-bit type lets an overrun go negative instead of
            // wrapping to a huge wait.
            int64_t left = static_cast<int64_t>(dwMs) - spent.count();
            if (left <= 0) {
                // A last look, so an event set while the hook or the event handling ran is
                // reported instead of a time-out.
                result = poll();
                break;
            }
            // Capped to what an int holds. A longer wait simply wakes early, finds time left and
            // sleeps again.
            timeout = static_cast<int>(std::min<int64_t>(left, 0x7FFFFFFF));
        }
        std::unique_lock<std::mutex> lock(S().mu);
        SleepLocked(lock, q, seen, timeout);
    }
    std::lock_guard<std::mutex> lock(S().mu);
    q->eventWaiting = false;
    S().eventWaiters.fetch_sub(1);
    return result;
}

}  // namespace

}  // namespace winimpl

DWORD PlatWaitForEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs) {
    // An empty list is refused, as nothing could ever end such a wait early. PlatMsgWaitForEvents
    // accepts one, because a message can.
    if (!ppEvents || nCount <= 0) return WAIT_FAILED;
    return WaitEvents(ppEvents, nCount, dwMs, false);
}

DWORD PlatMsgWaitForEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs) {
    if (nCount < 0 || (nCount > 0 && !ppEvents)) return WAIT_FAILED;
    return WaitEvents(ppEvents, nCount, dwMs, true);
}

// An empty function removes the hook. A wait that has just copied the old one may still call it
// once after this returns, so what the hook uses must outlive that call.
void SetBlockingWaitHook(std::function<void(HWND)> hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_waitHook = std::move(hook);
}
