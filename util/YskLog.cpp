// The process-wide log. Every line goes out whole with one write() on a file
// opened O_APPEND: the engine's daily log may name the same file, and two
// writers must never interleave within a line.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/base/Sync.h"
#include "util/YskUtil.h"

namespace {

// A function-local lock is valid before InitLog and after CloseLog, so a late
// line from another thread never meets a destroyed lock.
CCriticalSection& LogLock() {
    static CCriticalSection cs;
    return cs;
}

char g_szLogName[LOG_NAME_SIZE] = "YskLog";
DWORD g_dwLogOptions = LOG_OPT_DEFAULT;

constexpr size_t kLineSize = 4096;

}  // namespace

void InitLog(const char* pszName, DWORD dwOptions) {
    CCsGuard guard(LogLock());
    if (pszName != nullptr) {
        size_t len = GbkSafeCut(pszName, strlen(pszName), LOG_NAME_SIZE - 1);
        memcpy(g_szLogName, pszName, len);
        g_szLogName[len] = '\0';
    }
    if (dwOptions != 0) g_dwLogOptions = dwOptions;
}

void CloseLog() {
    // Files are opened per line, so nothing is held open; the lock lives on.
}

void WriteLog(const char* pszFormat, ...) {
    if (pszFormat == nullptr) return;
    CCsGuard guard(LogLock());

    char buf[LOG_MAX_MESSAGE + 1];
    va_list args;
    va_start(args, pszFormat);
    int n = vsnprintf(buf, sizeof(buf), pszFormat, args);
    va_end(args);
    if (n < 0) return;
    if (n <= LOG_MAX_MESSAGE) {
        WriteLogLine(buf);
        return;
    }
    // Too long: format it whole so the cut can see the character it falls in.
    std::vector<char> full(static_cast<size_t>(n) + 1);
    va_start(args, pszFormat);
    vsnprintf(full.data(), full.size(), pszFormat, args);
    va_end(args);
    size_t keep = GbkSafeCut(full.data(), static_cast<size_t>(n), LOG_MAX_MESSAGE);
    full[keep] = '\0';
    WriteLogLine(full.data());
}

void WriteLogLine(const char* pszText) {
    CCsGuard guard(LogLock());

    SYSTEMTIME st;
    GetLocalTime(&st);

    char line[kLineSize];
    int head = snprintf(line, sizeof(line), "%04d/%02d/%02d  %02d:%02d:%02d  ", st.wYear, st.wMonth, st.wDay,
                        st.wHour, st.wMinute, st.wSecond);
    size_t used = static_cast<size_t>(head);
    // Room for the text, "\r\n" and the NUL.
    size_t room = sizeof(line) - used - 3;
    if (pszText != nullptr) {
        size_t len = GbkSafeCut(pszText, strlen(pszText), room);
        memcpy(line + used, pszText, len);
        used += len;
    }
    if (g_dwLogOptions & LOG_OPT_CRLF) {
        line[used++] = '\r';
        line[used++] = '\n';
    }
    line[used] = '\0';

    if (!(g_dwLogOptions & LOG_OPT_FILE)) return;

    CString path;
    GetModuleFolder(path);
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += '\\';
    path.AppendFormat("%s%04d%02d%02d.log", g_szLogName, st.wYear, st.wMonth, st.wDay);

    PlatAppendToFile(path, line, used);  // an unwritable folder loses the line, as documented
}
