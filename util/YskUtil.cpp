/*
 * Gathers small helpers for powers of two, text, paths, hex digits, random ids and splitting
 * fields. GetModuleFolder passes the program's path through SplitPath, and FillRandomIdIfEmpty
 * chains FillUuidBytes and BytesToHex. Callers own the buffers and must size them, as the char*
 * functions are given no capacity to check. The one piece of state kept between calls is the flag
 * in GetOsVersionFlags.
 */
#include "util/YskUtil.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/base/Random.h"

// Counts the halvings down to 1: 10, 5, 2, 1 makes 3.
DWORD FloorLog2(int n) {
    DWORD r = 0;
    while (n >= 2) {
        n >>= 1;
        ++r;
    }
    return r;
}

DWORD PowerOfTwo(int n) {
    if (n < 1) return 1;
    // Shifting a 32-bit value by 32 or more is undefined in C++, so the answer is given outright.
    if (n >= 32) return 0;
    return static_cast<DWORD>(1) << n;
}

void CopyText(char* pszDst, const char* pszSrc, int nCount) {
    if (pszDst == nullptr || pszSrc == nullptr) return;
    if (nCount == -1) {
        strcpy(pszDst, pszSrc);
    } else if (nCount >= 0) {
        // strncpy fills the rest with NULs when the source is shorter, but adds none when the
        // source has nCount or more characters.
        strncpy(pszDst, pszSrc, static_cast<size_t>(nCount));
    }
}

void SplitPath(const char* pszPath, int nMask, CString& out) {
    // Cleared before pszPath is read, so pszPath must not point into out.
    out.Empty();
    if (pszPath == nullptr) return;

    const char* p = pszPath;
    std::string drive;
    if (p[0] != '\0' && p[1] == ':') {
        drive.assign(p, 2);
        p += 2;
    }
    // A trail byte of a GBK character can be 0x5C; it is no separator.
    const char* lastSlash = nullptr;  // just behind the last separator
    const char* lastDot = nullptr;
    for (const char* q = p; *q != '\0'; ++q) {
        if (IsGbkLead(static_cast<unsigned char>(*q))) {
            // A lead byte at the very end has no trail byte; stepping over it would carry q past
            // the NUL.
            if (q[1] == '\0') break;
            ++q;
        } else if (*q == '\\' || *q == '/') {
            lastSlash = q + 1;
        } else if (*q == '.') {
            lastDot = q;
        }
    }
    const char* end = p + strlen(p);
    const char* nameStart = lastSlash != nullptr ? lastSlash : p;
    std::string dir(p, nameStart);
    std::string fname, ext;
    // A dot inside a folder name starts no extension: "a.b\c" has the name "c" and none. For
    // "x.tar.gz" the extension is ".gz".
    if (lastDot != nullptr && lastDot >= nameStart) {
        fname.assign(nameStart, lastDot);
        ext.assign(lastDot, end);
    } else {
        fname.assign(nameStart, end);
    }

    if (nMask & SPLIT_DRIVE) out += drive.c_str();
    if (nMask & SPLIT_DIR) out += dir.c_str();
    if (nMask & SPLIT_FNAME) out += fname.c_str();
    if (nMask & SPLIT_EXT) out += ext.c_str();
}

BOOL PathExists(const char* pszPath, BOOL bWantDirectory) {
    if (pszPath == nullptr || *pszPath == '\0') return FALSE;
    bool found = bWantDirectory ? PlatDirExists(pszPath) : PlatFileExists(pszPath);
    return found ? TRUE : FALSE;
}

int GetModuleFolder(CString& out) {
    // Linux paths may be longer than MAX_PATH.
    char buf[4096];
    buf[0] = '\0';
    // On failure the buffer is emptied again, so out ends up empty rather than holding leftovers.
    if (GetModuleFileName(nullptr, buf, sizeof(buf)) == 0) buf[0] = '\0';
    SplitPath(buf, SPLIT_DRIVE | SPLIT_DIR, out);
    return 1;
}

void BytesToHex(const BYTE* pBytes, int nCount, CString& text) {
    if (pBytes == nullptr || nCount < 1) return;
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(static_cast<size_t>(nCount) * 2);
    for (int i = 0; i < nCount; ++i) {
        // High half first, so 0x4F becomes "4f".
        hex += kDigits[pBytes[i] >> 4];
        hex += kDigits[pBytes[i] & 0xF];
    }
    text += hex.c_str();
}

int64_t GetCurrentSeconds() {
    return PlatTime();
}

int FillUuidBytes(BYTE* pBuffer, int nCount) {
    if (pBuffer == nullptr || nCount <= 0) return 1;
    return PlatRandomBytes(pBuffer, static_cast<size_t>(nCount)) ? 1 : 0;
}

int FillRandomIdIfEmpty(char* pszText) {
    if (pszText == nullptr || *pszText != '\0') return 0;
    BYTE bytes[32] = {};
    FillUuidBytes(bytes, sizeof(bytes));
    CString hex;
    BytesToHex(bytes, sizeof(bytes), hex);
    // Keeps the first 30 of the 64 digits, which stand for the first 15 bytes.
    memcpy(pszText, hex.GetString(), 30);
    pszText[30] = '\0';
    return 1;
}

int SplitFields(char* pszText, char** ppFields, int nMaxFields, char** ppRest) {
    if (ppRest != nullptr) *ppRest = nullptr;
    if (pszText == nullptr || ppFields == nullptr) return 0;
    if (nMaxFields < 1) {
        if (ppRest != nullptr) *ppRest = pszText;
        return 0;
    }
    int count = 0;
    char* p = pszText;
    for (;;) {
        // Neighbouring bars give an empty field, and an empty text gives one empty field. With
        // nMaxFields 2, "a|b|c" yields "a" and "b" and leaves "c" as the rest, while "a|b" leaves
        // the rest null.
        ppFields[count++] = p;
        while (*p != '\0' && *p != '|') ++p;
        if (*p == '\0') return count;
        *p++ = '\0';
        if (count == nMaxFields) {
            if (ppRest != nullptr) *ppRest = p;
            return count;
        }
    }
}

DWORD GetOsVersionFlags(DWORD* pOut) {
    static std::atomic<bool> s_bComputed{false};
    if (pOut == nullptr) return 0;
    *pOut = OS_VERSION_WORD;
    // The atomic exchange lets exactly one caller see false, even when threads race. A null pOut
    // returns earlier and does not use up that first answer.
    if (s_bComputed.exchange(true)) return OS_VERSION_WORD;
    return 1;
}
