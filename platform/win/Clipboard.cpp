// Global memory blocks and the text clipboard (GBK here, UTF-8 on the
// system's clipboard).
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/base/Gbk.h"
#include "platform/win/WinImpl.h"

namespace {

constexpr size_t kMaxBlock = size_t{64} << 20;

std::mutex g_memMutex;
// Each live block with the size asked for. The handle is the block's address, so a handle is
// looked up here before its memory is touched.
std::unordered_map<void*, size_t> g_blocks;

// Guards the clipboard state below; the helpers expect it to be held. GlobalAlloc, GlobalSize and
// GlobalFree take g_memMutex inside it, so the order is always this one first.
std::mutex g_clipMutex;
bool g_clipOpen = false;
DWORD g_clipThread = 0;
std::vector<HGLOBAL> g_handedOut;  // blocks GetClipboardData gave out; freed on close
std::string g_localText;           // UTF-8, where the system clipboard cannot be reached

bool OpenedHere() {
    return g_clipOpen && g_clipThread == GetCurrentThreadId();
}

void FreeHandedOut() {
    for (HGLOBAL h : g_handedOut) GlobalFree(h);
    g_handedOut.clear();
}

// The system clipboard is reached from the SDL thread; other threads share a
// clipboard of this process.
void SetSystemText(const std::string& utf8) {
    if (winimpl::OnSdlThread()) {
        SDL_SetClipboardText(utf8.c_str());
        winimpl::NoteXRequests();
    } else {
        g_localText = utf8;
    }
}

bool GetSystemText(std::string* utf8) {
    if (winimpl::OnSdlThread()) {
        if (!SDL_HasClipboardText()) return false;
        char* t = SDL_GetClipboardText();
        if (!t) return false;
        *utf8 = t;
        SDL_free(t);
        // Empty text counts as no text, which is how an emptied clipboard comes to offer nothing.
        return !utf8->empty();
    }
    *utf8 = g_localText;
    return !utf8->empty();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t dwBytes) {
    if (dwBytes > kMaxBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A request for 0 bytes still gets a distinct block, while GlobalSize answers 0 for it. The
    // memory is zeroed whatever the flags say.
    void* p = calloc(dwBytes ? dwBytes : 1, 1);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_memMutex);
    g_blocks[p] = dwBytes;
    return p;
}

LPVOID GlobalLock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> lock(g_memMutex);
    // Blocks never move, so locking only checks the handle and keeps no count.
    return g_blocks.count(hMem) ? hMem : nullptr;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    std::lock_guard<std::mutex> lock(g_memMutex);
    return g_blocks.count(hMem) ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL hMem) {
    std::lock_guard<std::mutex> lock(g_memMutex);
    auto it = g_blocks.find(hMem);
    return it == g_blocks.end() ? 0 : it->second;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    {
        std::lock_guard<std::mutex> lock(g_memMutex);
        // The entry is removed under the lock before the memory is freed. An unknown handle is
        // handed back, which signals failure.
        if (!g_blocks.erase(hMem)) return hMem;
    }
    free(hMem);
    return nullptr;
}

BOOL OpenClipboard(HWND) {
    std::lock_guard<std::mutex> lock(g_clipMutex);
    // The thread that has it open may open it again. Opens are not counted, so one CloseClipboard
    // ends them all.
    if (g_clipOpen && g_clipThread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_clipOpen = true;
    g_clipThread = GetCurrentThreadId();
    return TRUE;
}

BOOL CloseClipboard() {
    std::lock_guard<std::mutex> lock(g_clipMutex);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    // Blocks from GetClipboardData end here, so a caller copies the text before closing.
    FreeHandedOut();
    g_clipOpen = false;
    g_clipThread = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    std::lock_guard<std::mutex> lock(g_clipMutex);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeHandedOut();
    SetSystemText("");
    return TRUE;
}

HGLOBAL SetClipboardData(UINT uFormat, HGLOBAL hMem) {
    std::lock_guard<std::mutex> lock(g_clipMutex);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // Answers 0 for a handle that GlobalAlloc did not give out, so the check below refuses those
    // too.
    size_t size = GlobalSize(hMem);
    if (uFormat != CF_TEXT || !hMem || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const char* text = static_cast<const char*>(hMem);
    // The text ends at the first zero byte or at the block's end: a 4-byte block "abcd" without a
    // terminator gives all four characters.
    SetSystemText(GbkToUtf8(std::string_view(text, strnlen(text, size))));
    GlobalFree(hMem);  // the clipboard owns it from here: its text is copied out
    // Only a sign of success: the block has been freed and the handle can no longer be locked.
    return hMem;
}

HGLOBAL GetClipboardData(UINT uFormat) {
    std::lock_guard<std::mutex> lock(g_clipMutex);
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    std::string utf8;
    if (uFormat != CF_TEXT || !GetSystemText(&utf8)) return nullptr;
    std::string gbk = Utf8ToGbk(utf8);
    // The extra byte stays zero from the allocation and ends the text: "ab" takes 3 bytes.
    HGLOBAL h = GlobalAlloc(GHND, gbk.size() + 1);
    if (!h) return nullptr;
    memcpy(h, gbk.data(), gbk.size());
    g_handedOut.push_back(h);
    return h;
}

BOOL IsClipboardFormatAvailable(UINT uFormat) {
    std::lock_guard<std::mutex> lock(g_clipMutex);
    std::string utf8;
    // The text itself is fetched, so an empty clipboard answers FALSE. The clipboard need not be
    // open for this.
    return uFormat == CF_TEXT && GetSystemText(&utf8) ? TRUE : FALSE;
}
