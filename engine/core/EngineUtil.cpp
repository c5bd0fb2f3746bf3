/*
 * Writes the log files, reads and writes whole files, takes paths apart, and offers small
 * clipboard, message box and text helpers. The logs and the program-relative paths start from the
 * folder of the running executable, which is read once under a mutex and then kept. Text is walked
 * by GBK characters wherever a trail byte could pass for a backslash or a letter, or where a cut
 * could split a character. The path copying helpers give the whole result or an empty string,
 * never a shortened path.
 */
#include "engine/core/EngineUtil.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Paths.h"
#include "platform/win/Window.h"

namespace {

// Longer log texts are cut to 1023 bytes by FormatBounded.
constexpr size_t kLogTextSize = 1024;  // the line text with its terminator

std::mutex g_folderMutex;
// Set on the first attempt even if that fails, so an empty folder is remembered as well.
bool g_bFolderRead = false;
char g_szProgramFolder[MAX_PATH];
char g_szExePath[MAX_PATH];

// Length of the longest prefix of text[0..len) that ends on a character boundary.
size_t CharBoundary(const char* text, size_t len) {
    // Must start at the beginning of a character, because a trail byte alone cannot be told from a
    // lead byte. A single letter followed by a lone lead byte gives 1.
    size_t i = 0;
    while (i < len) {
        if (!IsGbkLead(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (i + 1 < len) {
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

// Bounded vsnprintf that never leaves half a double-byte character at the cut.
void FormatBounded(char* pszOut, size_t nSize, const char* pszFormat, va_list args) {
    int n = std::vsnprintf(pszOut, nSize, pszFormat, args);
    if (n < 0) {
        pszOut[0] = 0;
        return;
    }
    // vsnprintf answers the length it wanted, so n equal to nSize already means one byte was lost.
    if (static_cast<size_t>(n) >= nSize) pszOut[CharBoundary(pszOut, nSize - 1)] = 0;
}

// Index of the last byte equal to one of the separators, stepping over
// double-byte characters so a trail byte of 0x5C is never taken for '\'.
long LastSeparator(const char* psz, size_t len, const char* pszSeps) {
    long last = -1;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(psz[i]);
        if (IsGbkLead(c) && i + 1 < len) {
            ++i;
            continue;
        }
        // The range must hold no zero byte, since strchr would match it with the terminator of the
        // separator list.
        if (std::strchr(pszSeps, c) != nullptr) last = static_cast<long>(i);
    }
    return last;
}

// With no known program folder the bare file name is used, relative to the current directory.
void AppendLine(const char* pszFileName, const char* pszLine, size_t len, bool bTruncate) {
    std::string path = GetProgramFolder();
    path += pszFileName;
    if (path.size() >= MAX_PATH) return;  // no room for the log's path: skip the line
    // A log that cannot be opened loses the line, nothing else.
    PlatAppendToFile(path.c_str(), pszLine, len, bTruncate);
}

// Both logs share the date and time prefix; they differ in the blanks before the text.
void WriteLogLine(const char* pszFileName, const char* pszGap, bool bTruncate, const char* pszText) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // Date, time and the wider gap take 29 characters; with 1023 of text and the line end that is
    // 1054, so a full text keeps its line end.
    char line[kLogTextSize + 64];
    int n = std::snprintf(line, sizeof(line), "%02d/%02d/%02d     %02d:%02d:%02d%s%s\r\n", st.wYear,
                          st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, pszGap, pszText);
    if (n < 0) return;
    AppendLine(pszFileName, line, static_cast<size_t>(n) < sizeof(line) ? n : sizeof(line) - 1, bTruncate);
}

// Worked out anew for each line, so the log changes file at midnight; 5 March 2024 gives
// Game20240305.log.
void DailyLogFileName(char* pszOut, size_t nSize) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    std::snprintf(pszOut, nSize, "Game%d%02d%02d.log", st.wYear, st.wMonth, st.wDay);
}

// Splits a path into the start of its file name and the start of its extension
// (at len when there is none), as _splitpath does.
void SplitName(const char* pszPath, size_t* pNameStart, size_t* pExtStart) {
    size_t len = std::strlen(pszPath);
    long sep = LastSeparator(pszPath, len, "\\/:");
    size_t nameStart = static_cast<size_t>(sep + 1);
    // The dot is sought only within the name, so a dotted folder such as a.b\file yields no
    // extension, and x.tar.gz yields .gz.
    long dot = LastSeparator(pszPath + nameStart, len - nameStart, ".");
    *pNameStart = nameStart;
    *pExtStart = dot < 0 ? len : nameStart + static_cast<size_t>(dot);
}

// len counts the bytes without a terminator, so a piece from the middle of a string can be copied.
// It must be smaller than nOutSize to leave room for the zero.
bool CopyBounded(char* pszOut, size_t nOutSize, const char* pszFrom, size_t len) {
    if (nOutSize == 0) return false;
    if (len >= nOutSize) {
        pszOut[0] = 0;
        return false;
    }
    std::memcpy(pszOut, pszFrom, len);
    pszOut[len] = 0;
    return true;
}

// Runs of backslashes become one, walked by characters: a trail byte of 0x5C
// is part of its character, and the separator after it stays.
std::string CollapseDoubledBackslashes(const char* pszPath) {
    std::string out;
    bool bAfterSeparator = false;
    for (size_t i = 0; pszPath[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(pszPath[i]);
        // The check for a following byte keeps a lone lead byte at the end from carrying the walk
        // past the terminator.
        if (IsGbkLead(c) && pszPath[i + 1]) {
            out += pszPath[i];
            out += pszPath[++i];
            bAfterSeparator = false;
            continue;
        }
        if (c == '\\' && bAfterSeparator) continue;
        out += pszPath[i];
        bAfterSeparator = c == '\\';
    }
    return out;
}

std::string ToBackslashes(const char* pszPath) {
    std::string s = pszPath ? pszPath : "";
    for (char& c : s) {
        // A plain byte test is enough here, because a slash is below the range of GBK trail bytes.
        if (c == '/') c = '\\';
    }
    return s;
}

}  // namespace

void WriteDailyLog(const char* pszFormat, ...) {
    char text[kLogTextSize];
    va_list args;
    va_start(args, pszFormat);
    FormatBounded(text, sizeof(text), pszFormat, args);
    va_end(args);
    char name[64];
    DailyLogFileName(name, sizeof(name));
    WriteLogLine(name, "      ", false, text);
}

void WriteRunLog(const char* pszFormat, ...) {
    char text[kLogTextSize];
    va_list args;
    va_start(args, pszFormat);
    FormatBounded(text, sizeof(text), pszFormat, args);
    va_end(args);
    WriteLogLine("GameRun.log", "     ", false, text);
}

// Truncates the run log, so it must come before the run's first WriteRunLog call or those lines
// are lost.
void WriteRunLogStart() {
    WriteLogLine("GameRun.log", "     ", true, "GameCore Start");
}

void FlashMainWindow() {
    HWND hMain = GetAppMainWindow();
    if (hMain && GetForegroundWindow() != hMain) FlashWindow(hMain, TRUE);
}

BOOL CopyTextToClipboard(GameCore* pCore, const char* pszText) {
    if (pszText == nullptr) return FALSE;
    // CF_TEXT is zero-terminated, so the terminator is copied along.
    const size_t n = std::strlen(pszText) + 1;
    HGLOBAL block = GlobalAlloc(GPTR, n);
    if (!block) return FALSE;
    std::memcpy(GlobalLock(block), pszText, n);
    GlobalUnlock(block);
    // The block is filled before the clipboard is opened, and a failed open leaves the old
    // clipboard content in place.
    if (!OpenClipboard(pCore ? pCore->GetWindow() : nullptr)) {
        GlobalFree(block);
        return FALSE;
    }
    EmptyClipboard();
    const BOOL bSet = SetClipboardData(CF_TEXT, block) ? TRUE : FALSE;
    // After a successful SetClipboardData the system owns the block, and freeing it here would
    // destroy the clipboard's data; only a refused block is still ours.
    if (!bSet) GlobalFree(block);
    CloseClipboard();
    return bSet;
}

void ShowLastErrorBox(const char* pszOperation) {
    // Saved first, because later library calls may overwrite errno.
    int err = errno;
    char text[400];
    std::snprintf(text, sizeof(text), "%s 由于以下错误而失败: %s", pszOperation ? pszOperation : "",
                  std::strerror(err));
    // snprintf may have cut the text inside a double-byte character; this drops the stray half.
    text[CharBoundary(text, std::strlen(text))] = 0;
    PlatMessageBox(text, "错误", MB_OK | MB_ICONERROR);
}

const char* GetProgramFolder() {
    // Nothing may write a log while this is held: AppendLine calls back into this function, and
    // the mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (!g_bFolderRead) {
        g_bFolderRead = true;
        char path[MAX_PATH + 1] = {0};
        DWORD n = GetModuleFileName(nullptr, path, sizeof(path));
        g_szProgramFolder[0] = 0;
        // A path that filled the buffer may have been cut: no folder rather than a wrong one.
        if (n > 0 && n < MAX_PATH) {
            long sep = LastSeparator(path, n, "\\");
            if (sep >= 1) path[sep + 1] = 0;
            CopyBounded(g_szProgramFolder, sizeof(g_szProgramFolder), path, std::strlen(path));
        }
    }
    return g_szProgramFolder;
}

// Clears only the flag. The next GetProgramFolder call refills the same buffer, so pointers handed
// out earlier then show the new text.
void ResetProgramFolderForTests() {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    g_bFolderRead = false;
}

// Answers a shared static buffer that the next call overwrites, so a caller that needs the path
// longer must copy it. A path that does not fit gives an empty string.
const char* GetExePath(const char* pszName) {
    std::string s = GetProgramFolder();
    s += pszName ? pszName : "";
    if (!CopyBounded(g_szExePath, sizeof(g_szExePath), s.data(), s.size())) {
        WriteDailyLog("GetExePath: path too long: %s", pszName ? pszName : "");
    }
    return g_szExePath;
}

// The caller releases the result with delete[]. An empty file gives a non-null buffer with size 0,
// which sets it apart from a failure.
BYTE* ReadWholeFile(const char* pszPath, DWORD* pdwSize) {
    if (pdwSize) *pdwSize = 0;
    std::string path = ToBackslashes(pszPath);
    if (path.empty()) return nullptr;
    std::string disk = MapPathToDisk(path.c_str());
    std::FILE* fp = std::fopen(disk.c_str(), "rb");
    if (!fp) {
        WriteDailyLog("文件%s 打开失败!", path.c_str());
        return nullptr;
    }
    // Stays -1 when the seek fails, so that case and a failed ftell share the error branch below.
    long size = -1;
    if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
    if (size < 0 || static_cast<unsigned long>(size) >= 0xFFFFFFFFul || std::fseek(fp, 0, SEEK_SET) != 0) {
        std::fclose(fp);
        WriteDailyLog("文件%s 打开失败!", path.c_str());
        return nullptr;
    }
    // The extra byte holds a zero, so text files can be used as C strings; the reported size
    // leaves it out.
    BYTE* pData = new BYTE[static_cast<size_t>(size) + 1];
    size_t got = std::fread(pData, 1, static_cast<size_t>(size), fp);
    std::fclose(fp);
    if (got != static_cast<size_t>(size)) {
        // A short read is a failure, not a buffer with stale bytes at its end.
        delete[] pData;
        WriteDailyLog("文件%s 读取失败!", path.c_str());
        return nullptr;
    }
    pData[size] = 0;
    if (pdwSize) *pdwSize = static_cast<DWORD>(size);
    return pData;
}

BOOL WriteWholeFile(const char* pszPath, const void* pData, DWORD dwSize) {
    std::string path = ToBackslashes(pszPath);
    if (path.empty()) return FALSE;
    std::string disk = MapPathToDisk(path.c_str());
    std::FILE* fp = std::fopen(disk.c_str(), "wb+");
    if (!fp) return FALSE;
    // fwrite answers 0 for an item of size 0, so an empty file is counted as written without
    // calling it.
    size_t put = dwSize ? std::fwrite(pData, dwSize, 1, fp) : 1;
    // Buffered bytes may reach the disk only at fclose, so its result decides success too.
    bool bClosed = std::fclose(fp) == 0;
    return (put == 1 && bClosed) ? TRUE : FALSE;
}

void ToLowerAscii(char* psz) {
    if (!psz) return;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(psz); *p; ++p) {
        // Trail bytes can lie in the range of A to Z, and lowering one would turn it into another
        // character, so both bytes are stepped over.
        if (*p >= 0x80) {
            if (p[1] == 0) break;
            ++p;
        } else if (*p >= 'A' && *p <= 'Z') {
            *p = static_cast<unsigned char>(*p - 'A' + 'a');
        }
    }
}

// The result includes the dot: Pic.PNG gives .png. No extension, or one too long for the buffer,
// gives an empty string.
char* GetFileExtLower(const char* pszPath, char* pszOut, size_t nOutSize) {
    if (nOutSize == 0) return pszOut;
    pszOut[0] = 0;
    if (!pszPath) return pszOut;
    size_t nameStart, extStart;
    SplitName(pszPath, &nameStart, &extStart);
    if (CopyBounded(pszOut, nOutSize, pszPath + extStart, std::strlen(pszPath) - extStart))
        ToLowerAscii(pszOut);
    return pszOut;
}

// Drops only the last extension and keeps the case: dir\A.tar.gz gives A.tar.
BOOL GetFileTitle(const char* pszPath, char* pszOut, size_t nOutSize) {
    if (nOutSize == 0) return FALSE;
    pszOut[0] = 0;
    if (!pszPath) return FALSE;
    size_t nameStart, extStart;
    SplitName(pszPath, &nameStart, &extStart);
    return CopyBounded(pszOut, nOutSize, pszPath + nameStart, extStart - nameStart) ? TRUE : FALSE;
}

int GetFileNameLower(const char* pszPath, char* pszOut, size_t nOutSize) {
    if (nOutSize == 0) return -1;
    pszOut[0] = 0;
    if (!pszPath) return -1;
    size_t nameStart, extStart;
    SplitName(pszPath, &nameStart, &extStart);
    if (!CopyBounded(pszOut, nOutSize, pszPath + nameStart, std::strlen(pszPath) - nameStart)) return -1;
    // Only the extension is lowered; the title before it keeps its case, so Dir\Pic.PNG gives
    // Pic.png.
    ToLowerAscii(pszOut + (extStart - nameStart));
    return 0;
}

// Folders count as existing too, which MakeDirectoryTree relies on to skip the levels already
// there. A name with * or ? is treated as a pattern.
BOOL FileExists(const char* pszPath) {
    if (!pszPath || !*pszPath) return FALSE;
    if (std::strpbrk(pszPath, "*?") == nullptr) {
        return (PlatFileExists(pszPath) || PlatDirExists(pszPath)) ? TRUE : FALSE;
    }
    return PlatWildcardExists(pszPath) ? TRUE : FALSE;
}

BOOL ExeFileExists(const char* pszName) {
    return FileExists(GetExePath(pszName));
}

// Walks the folder levels from the outermost inward. With bCreate false it only checks and answers
// FALSE at the first missing level; after a failed creation the levels already made remain.
BOOL MakeDirectoryTree(const char* pszPath, BOOL bCreate) {
    std::string path = CollapseDoubledBackslashes(pszPath ? pszPath : "");
    if (path.empty()) return FALSE;
    if (path.size() >= MAX_PATH) {
        WriteDailyLog("MakeDirectoryTree: path too long: %s", path.c_str());
        return FALSE;
    }
    // Folder prefixes end at each backslash after the root's, then the whole path.
    std::vector<size_t> ends;
    bool bRootSeen = false;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsGbkLead(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c != '\\') continue;
        if (bRootSeen) ends.push_back(i);
        bRootSeen = true;
    }
    if (path.back() != '\\') ends.push_back(path.size());
    for (size_t end : ends) {
        std::string prefix = path.substr(0, end);
        if (prefix.empty() || FileExists(prefix.c_str())) continue;
        if (!bCreate) return FALSE;
        if (!CreateDirectoryTree(prefix.c_str())) {
            std::string text = "Build   Directory" + prefix + "   Fail!";
            PlatMessageBox(text.c_str(), "", MB_OK);
            return FALSE;
        }
    }
    return TRUE;
}

CString FormatDuration(DWORD dwMs) {
    CString s;
    // Exactly one hour still shows as 60:00; one second more gives 01:00:01. Part seconds are
    // dropped.
    if (dwMs <= 3600000u) {
        s.Format("%02d:%02d", static_cast<int>(dwMs / 60000u), static_cast<int>(dwMs / 1000u % 60u));
    } else {
        s.Format("%02d:%02d:%02d", static_cast<int>(dwMs / 3600000u), static_cast<int>(dwMs / 60000u % 60u),
                 static_cast<int>(dwMs / 1000u % 60u));
    }
    return s;
}

// n is the buffer size with its terminator. A text of fewer than n bytes is copied whole; a longer
// one is cut to n - 1 bytes ending in one or two dots, without splitting a character. If n is
// below 4 the buffer is not touched.
void CopyTextEllipsis(const char* pszText, char* pszOut, int n) {
    if (!pszText || !pszOut || n < 4) return;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(pszText);
    size_t len = std::strlen(pszText);
    if (len < static_cast<size_t>(n)) {
        std::memcpy(pszOut, pszText, len + 1);
        return;
    }
    if (len <= 4) return;  // nothing sensible fits; the buffer stays as it was
    // len >= n here, so every index read below (at most n - 3) lies inside the text.
    int pos = 0;
    while (pos < n - 4) pos += t[pos] > 0x80 ? 2 : 1;
    std::memcpy(pszOut, pszText, static_cast<size_t>(pos));
    // The walk stops at n - 4, or at n - 3 when a double-byte character spans that spot, which
    // leaves room for just two dots. With n = 10 that is 7 bytes of text and two dots.
    if (pos == n - 3) {
        pszOut[n - 3] = '.';
        pszOut[n - 2] = '.';
    } else if (t[n - 4] <= 0x80) {
        // One more single-byte character fits before the dots: n = 10 turns abcdefghijkl into
        // abcdefg and two dots.
        pszOut[n - 4] = static_cast<char>(t[n - 4]);
        pszOut[n - 3] = '.';
        pszOut[n - 2] = '.';
    } else {
        // A double-byte character takes two of the three remaining places, so only one dot
        // follows.
        pszOut[n - 4] = static_cast<char>(t[n - 4]);
        pszOut[n - 3] = static_cast<char>(t[n - 3]);
        pszOut[n - 2] = '.';
    }
    pszOut[n - 1] = 0;
}
