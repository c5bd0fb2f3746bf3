// Engine free functions: the daily and run logs, the last-error box, the
// program folder, whole-file read/write, path-name helpers, a folder-tree
// maker, a duration text and a double-byte-safe shortening copy. Texts are GBK;
// paths are Windows-shaped and reach the disk through MapPathToDisk.
#pragma once

#include <cstddef>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#if defined(__GNUC__)
#define ENGINE_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ENGINE_PRINTF(a, b)
#endif

// Both logs write one whole line per call with one write on an O_APPEND file.
// A text longer than the 1024-byte line buffer is cut at a character boundary.
void WriteDailyLog(const char* pszFormat, ...) ENGINE_PRINTF(1, 2);
void WriteRunLog(const char* pszFormat, ...) ENGINE_PRINTF(1, 2);
// Empties the run log and writes "GameCore Start".
void WriteRunLogStart();

// Shows "<operation> 由于以下错误而失败: <system text>" for the last system error.
void ShowLastErrorBox(const char* pszOperation);

// Draws attention to the application's main window once, unless it is the
// foreground window already.
void FlashMainWindow();

// Puts the text on the clipboard as CF_TEXT for the engine's window (none
// without an engine); FALSE when no memory or no clipboard could be had.
class GameCore;
BOOL CopyTextToClipboard(GameCore* pCore, const char* pszText);

// Folder of the executable with its trailing backslash, read once.
const char* GetProgramFolder();
// Program folder + name in a shared buffer valid until the next call. A result
// that would not fit MAX_PATH is refused: the answer is then "".
const char* GetExePath(const char* pszName);

// Whole file in a new[] buffer with a 0 byte after the data (caller delete[]s);
// null on failure (logged).
BYTE* ReadWholeFile(const char* pszPath, DWORD* pdwSize);
BOOL WriteWholeFile(const char* pszPath, const void* pData, DWORD dwSize);

// A-Z lowered in place; a byte of 0x80 or above is passed over with its trail byte.
void ToLowerAscii(char* psz);
// Extension with its dot, lower-cased; "" when there is none or it would not fit.
char* GetFileExtLower(const char* pszPath, char* pszOut, size_t nOutSize = MAX_PATH);
// File name without folder and extension; FALSE (and "") when it would not fit.
BOOL GetFileTitle(const char* pszPath, char* pszOut, size_t nOutSize = MAX_PATH);
// File name without folder, its extension lower-cased; 0, or -1 (and "") when
// it would not fit.
int GetFileNameLower(const char* pszPath, char* pszOut, size_t nOutSize = MAX_PATH);

// A file, a folder or a wildcard match.
BOOL FileExists(const char* pszPath);
BOOL ExeFileExists(const char* pszName);
// Every folder of the path (the last component too) exists, or with bCreate is
// made; 0 when one is missing or cannot be made.
BOOL MakeDirectoryTree(const char* pszPath, BOOL bCreate);

// "mm:ss" up to one hour inclusive, "hh:mm:ss" above.
CString FormatDuration(DWORD dwMs);
// Copies the text into n bytes; a text that does not fit is cut to n-1 bytes
// ending in ".." (or "." after a double-byte character). n is at least 4.
void CopyTextEllipsis(const char* pszText, char* pszOut, int n);

// Tests point the program folder elsewhere after SetModuleFolderForTests.
void ResetProgramFolderForTests();
