/*
 * Tests the checksum worker, which computes a CRC on its own thread and reports by posted
 * messages. The windows belong to the test's thread, so the posts wait in its queue until Collect
 * has waited for the worker and then drains them. The synchronous Compute gives the expected
 * value, which must come back both in CRC_MSG_DONE and as the thread's exit code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "net/PacketCodec.h"
#include "net/tests/NetTestSupport.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LinkPeer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"

namespace {

struct Seen {
    std::vector<std::pair<UINT, WPARAM>> progress;  // (message, wParam) to the progress window
    bool bDone = false;
    WPARAM wDoneHandle = 0;
    LPARAM lDoneCrc = 0;
};

// Collects what the worker posted until CRC_MSG_DONE (or the worker's end).
Seen Collect(HWND hProgress, HWND hParent, HANDLE hThread) {
    Seen seen;
    // The worker posts before it ends, so once this wait succeeds the queue holds its messages and
    // the loop need not block.
    PlatWaitForThread(hThread, 10000);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == hProgress) seen.progress.emplace_back(msg.message, msg.wParam);
        if (msg.hwnd == hParent && msg.message == CRC_MSG_DONE) {
            seen.bDone = true;
            seen.wDoneHandle = msg.wParam;
            seen.lDoneCrc = msg.lParam;
        }
    }
    return seen;
}

TEST(CrcWorker, ReportsProgressAndTheResult) {
    std::vector<BYTE> data = nettest::BodyOf(250000, 9);  // three chunks
    const DWORD dwWant = CCrc32::Compute(data.data(), data.size());
    HWND hParent = nettest::MakeHiddenWindow();
    HWND hProgress = nettest::MakeHiddenWindow(hParent);

    HANDLE h = CCrc32::Compute(data.data(), data.size(), hProgress);
    ASSERT_NE(h, nullptr);
    Seen seen = Collect(hProgress, hParent, h);
    // Positions are whole percentages rounded down. They fit chunks of 102400 bytes: 102400 * 100
    // / 250000 gives 40 and 204800 * 100 / 250000 gives 81. No 100 is posted for a block in
    // memory.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {PBM_SETPOS, 0}, {PBM_SETRANGE32, 0}, {PBM_SETPOS, 0}, {PBM_SETPOS, 40}, {PBM_SETPOS, 81}};
    EXPECT_EQ(seen.progress, expected);
    ASSERT_TRUE(seen.bDone);
    EXPECT_EQ(seen.wDoneHandle, reinterpret_cast<WPARAM>(h));
    EXPECT_EQ(static_cast<DWORD>(seen.lDoneCrc), dwWant);
    DWORD dwExit = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &dwExit));
    EXPECT_EQ(dwExit, dwWant);
    PlatCloseThread(h);

    // The same bytes from a file.
    mjtest::CTempFolder folder;
    std::string path = folder.Disk("input.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    h = CCrc32::ComputeFile(path.c_str(), hProgress);
    ASSERT_NE(h, nullptr);
    seen = Collect(hProgress, hParent, h);
    ASSERT_TRUE(seen.bDone);
    EXPECT_EQ(static_cast<DWORD>(seen.lDoneCrc), dwWant);
    // Unlike the run from memory, a file's run ends on 100.
    EXPECT_EQ(seen.progress.back(), std::make_pair(PBM_SETPOS, WPARAM{100}));
    PlatCloseThread(h);

    DestroyWindow(hProgress);
    DestroyWindow(hParent);
}

// The worker reads a pipe, so the window is gone for sure before it ends.
TEST(CrcWorker, NothingPostedOnceTheWindowHasGone) {
    std::vector<BYTE> data = nettest::BodyOf(1000, 3);
    HWND hParent = nettest::MakeHiddenWindow();
    HWND hProgress = nettest::MakeHiddenWindow(hParent);
    EXPECT_EQ(CCrc32::Compute(data.data(), data.size(), nullptr), nullptr);  // no window: no worker
    mjtest::CTempFolder folder;
    std::string path = folder.Disk("input.pipe");
    CChildProcess mkfifo;
    ASSERT_TRUE(mkfifo.Start({"mkfifo", path}, folder.Disk("mkfifo.out").c_str()));
    // The pipe must exist before the worker opens its path.
    ASSERT_FALSE(mkfifo.IsRunning(10000));
    ASSERT_EQ(mkfifo.ExitStatus(), 0);
    HANDLE h = CCrc32::ComputeFile(path.c_str(), hProgress);
    ASSERT_NE(h, nullptr);
    // The worker cannot have finished yet, because opening the pipe for reading blocks until the
    // writer below opens it.
    DestroyWindow(hProgress);
    FILE* f = std::fopen(path.c_str(), "wb");  // the worker waits for this writer
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    Seen seen = Collect(hProgress, hParent, h);
    // The parent window still exists, so the missing message is due to the progress window alone.
    EXPECT_FALSE(seen.bDone);
    DWORD dwExit = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &dwExit));
    EXPECT_EQ(dwExit, CCrc32::Compute(data.data(), data.size()));
    PlatCloseThread(h);
    DestroyWindow(hParent);
}

}  // namespace
