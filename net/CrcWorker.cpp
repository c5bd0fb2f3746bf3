// The CRC-32 of large inputs on a worker thread that reports its progress.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "net/PacketCodec.h"
#include "platform/win/Window.h"

namespace {

// Everything one run needs. Once the thread exists the worker owns the job and deletes it; if no
// thread starts, Start does.
struct CrcJob {
    std::vector<BYTE> data;  // empty: the file names the input
    std::string path;
    HWND hProgress = nullptr;
    HANDLE hThread = nullptr;
    CEvent started{FALSE, TRUE};  // set once hThread is filled in
};

void Progress(const CrcJob& job, size_t nDone, size_t nTotal) {
    LONG nPercent = nTotal == 0 ? 100 : static_cast<LONG>(nDone * 100 / nTotal);
    PostMessage(job.hProgress, PBM_SETPOS, static_cast<WPARAM>(nPercent), 0);
}

// A file that cannot be opened gives 0, and the done message is still posted with that value.
DWORD CrcFromFile(const CrcJob& job) {
    FILE* f = std::fopen(job.path.c_str(), "rb");
    if (f == nullptr) {
        return 0;
    }
    size_t nTotal = 0;
    // The size serves the percentage alone. If it cannot be found, nTotal stays 0 and progress
    // reads 100 while the checksum still covers what is read.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long n = std::ftell(f);
        nTotal = n > 0 ? static_cast<size_t>(n) : 0;
        std::fseek(f, 0, SEEK_SET);
    }
    std::vector<BYTE> chunk(CRC_WORKER_CHUNK);
    DWORD dwCrc = 0;
    size_t nDone = 0;
    for (;;) {
        size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
        dwCrc = CCrc32::Extend(dwCrc, chunk.data(), n);
        nDone += n;
        Progress(job, nDone, nTotal);
        // A short read ends the loop, at the end of the file or on a read error. A file of exactly
        // whole chunks takes one more read of 0 bytes.
        if (n < chunk.size()) break;
    }
    std::fclose(f);
    return dwCrc;
}

DWORD CrcWorker(void* pArg) {
    CrcJob* pJob = static_cast<CrcJob*>(pArg);
    CEvent* pStarted = &pJob->started;
    // The thread can run before Start has stored its handle; without this wait the done message
    // could carry a null one.
    PlatWaitForEvents(&pStarted, 1, INFINITE);
    PostMessage(pJob->hProgress, PBM_SETPOS, 0, 0);
    PostMessage(pJob->hProgress, PBM_SETRANGE32, 0, 100);
    DWORD dwCrc = 0;
    if (!pJob->path.empty()) {
        dwCrc = CrcFromFile(*pJob);
    } else {
        const size_t nTotal = pJob->data.size();
        for (size_t nDone = 0; nDone < nTotal; nDone += CRC_WORKER_CHUNK) {
            Progress(*pJob, nDone, nTotal);
            size_t n = nTotal - nDone < CRC_WORKER_CHUNK ? nTotal - nDone : CRC_WORKER_CHUNK;
            dwCrc = CCrc32::Extend(dwCrc, pJob->data.data() + nDone, n);
        }
    }
    // A window that has gone by now gets nothing, and neither does its parent.
    if (IsWindow(pJob->hProgress)) {
        HWND hParent = GetParent(pJob->hProgress);
        PostMessage(hParent, CRC_MSG_DONE, reinterpret_cast<WPARAM>(pJob->hThread),
                    static_cast<LPARAM>(dwCrc));
    }
    delete pJob;
    return dwCrc;
}

HANDLE Start(CrcJob* pJob) {
    DWORD dwId = 0;
    HANDLE h = PlatBeginThread(CrcWorker, pJob, &dwId);
    if (h == nullptr) {
        delete pJob;
        return nullptr;
    }
    pJob->hThread = h;
    pJob->started.SetEvent();
    // The answer comes from the local h, because after the signal the worker may already have
    // deleted the job.
    return h;
}

}  // namespace

HANDLE CCrc32::Compute(const void* pData, size_t nLength, HWND hProgress) {
    if (pData == nullptr || nLength == 0 || !IsWindow(hProgress)) {
        return nullptr;
    }
    auto* pJob = new (std::nothrow) CrcJob;
    if (pJob == nullptr) {
        return nullptr;
    }
    // The worker gets its own copy, so the caller may release its buffer on return. Running out of
    // memory here becomes nullptr instead of an exception.
    try {
        const BYTE* p = static_cast<const BYTE*>(pData);
        pJob->data.assign(p, p + nLength);
    } catch (...) {
        delete pJob;
        return nullptr;
    }
    pJob->hProgress = hProgress;
    return Start(pJob);
}

// Nullptr means that no thread was started and no message will come. The path is not opened here,
// so a missing file still yields a handle.
HANDLE CCrc32::ComputeFile(const char* pszPath, HWND hProgress) {
    if (pszPath == nullptr || pszPath[0] == '\0' || !IsWindow(hProgress)) {
        return nullptr;
    }
    auto* pJob = new (std::nothrow) CrcJob;
    if (pJob == nullptr) {
        return nullptr;
    }
    pJob->path = pszPath;
    pJob->hProgress = hProgress;
    return Start(pJob);
}
