// Free functions of the socket library: the process-wide log with its daily
// file, path and text helpers, random ids and the Windows-version word.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Option bits of the log; no other bit has an effect.
constexpr DWORD LOG_OPT_CRLF = 0x8;      // end every line with "\r\n"
constexpr DWORD LOG_OPT_FILE = 0x80000;  // write lines to the day's file
constexpr DWORD LOG_OPT_DEFAULT = 0x80008;

// Longest formatted message (bytes, without the NUL).
constexpr int LOG_MAX_MESSAGE = 3999;
// Size of the log name area (with its NUL).
constexpr int LOG_NAME_SIZE = 260;

// Log. The name defaults to "YskLog"; a non-null name replaces it (cut to fit
// LOG_NAME_SIZE), non-zero options replace the option word.
void InitLog(const char* pszName, DWORD dwOptions);
void CloseLog();
// printf-style; the message is cut to LOG_MAX_MESSAGE bytes, never inside a
// double-byte character.
void WriteLog(const char* pszFormat, ...) MJ_PRINTF_FORMAT(1, 2);
// A word as WriteLog's %lu takes it.
inline unsigned long UL(DWORD v) {
    return static_cast<unsigned long>(v);
}
// "yyyy/mm/dd  hh:mm:ss  text" appended to <program folder>\<name>yyyymmdd.log
// by the local time of the line, with one write on a file opened for appending.
void WriteLogLine(const char* pszText);

// floor(log2 n) for n >= 2, else 0.
DWORD FloorLog2(int n);
// 2^n for n >= 1, else 1; 2^n mod 2^32 for n >= 32 (that is 0).
DWORD PowerOfTwo(int n);

// Nothing when either pointer is null. nCount -1 copies the whole text with its
// NUL; nCount >= 0 copies as strncpy(dst, src, nCount); other counts copy nothing.
void CopyText(char* pszDst, const char* pszSrc, int nCount);

constexpr int SPLIT_DRIVE = 1;
constexpr int SPLIT_DIR = 2;  // with its trailing backslash
constexpr int SPLIT_FNAME = 4;
constexpr int SPLIT_EXT = 8;  // with its dot
// Splits a Windows-shaped path (either slash) the way the C library's
// _splitpath does, skipping the trail bytes of GBK characters, and stores the
// parts chosen by nMask in that order into the cleared out.
void SplitPath(const char* pszPath, int nMask, CString& out);

// TRUE when the path names a folder and bWantDirectory is set, or names
// something else and it is not; FALSE when nothing is there.
BOOL PathExists(const char* pszPath, BOOL bWantDirectory);

// Drive and folder of the running program, with its trailing backslash.
int GetModuleFolder(CString& out);

// Appends two lower-case hex digits per byte; nothing for nCount < 1.
void BytesToHex(const BYTE* pBytes, int nCount, CString& text);

// Seconds since 1970 by the platform clock.
int64_t GetCurrentSeconds();

// Fills nCount bytes with random bytes from the system, 16 to a "UUID" as the
// caller sees it. 0 when the system source fails, else 1 (also for nCount <= 0).
int FillUuidBytes(BYTE* pBuffer, int nCount);

// When pszText is empty: writes 30 lower-case hex digits (pszText must hold 31
// bytes) and answers 1. Otherwise leaves it and answers 0.
int FillRandomIdIfEmpty(char* pszText);

// Splits pszText in place at '|' into at most nMaxFields fields. Answers the
// count; *ppRest (when ppRest is given) points behind the '|' that ended the
// last allowed field, else is null. nMaxFields < 1 stores nothing, answers 0
// and leaves *ppRest at the whole text.
int SplitFields(char* pszText, char** ppFields, int nMaxFields, char** ppRest);

// Version word of the system. The program runs on no Windows at all, so the
// word is that of a 10.0 workstation of the NT family (0x200000 | 0x30000),
// which sends every caller down its NT path. Answers 1 on the first call and
// the kept word after that (as the callers expect); 0 when pOut is null.
constexpr DWORD OS_VERSION_WORD = 0x200000 | 0x30000;
DWORD GetOsVersionFlags(DWORD* pOut);
