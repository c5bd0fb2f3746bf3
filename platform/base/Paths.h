// Program paths in Windows shape, mapped to the disk.
//
// Shape: GetModuleFileName answers the Linux absolute path of the running
// program with every '/' turned into '\' (e.g. "\usr\games\mj\client"), in GBK.
// Code that splits on '\' and joins with '\' then hands the result to
// MapPathToDisk, which turns it back into the real path. (A folder name with a
// character GBK cannot hold comes out with '?' and does not map back.)
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// Copies the program path (NUL-terminated, truncated to size-1) into buf and
// answers the number of bytes copied; 0 on failure. hModule is ignored.
DWORD GetModuleFileName(void* hModule, char* buf, DWORD size);

// Tests: make GetModuleFileName answer "<folder>\<program name>" where folder is
// a Windows- or Linux-shaped GBK path. nullptr restores the real path.
// Answers the folder set before ("" when none), so a caller can put it back.
std::string SetModuleFolderForTests(const char* folder);

// '\' -> '/', GBK -> UTF-8, and each component that does not exist under its
// exact name is looked up case-insensitively in its parent. Components that
// are found neither way are kept as given (so the result can name a new file).
// A leading drive "X:" is dropped. Relative paths stay relative.
std::string MapPathToDisk(const char* winPath);

bool PlatFileExists(const char* winPath);
bool PlatDirExists(const char* winPath);
// True when the folder of winPattern holds an entry (not "." or "..") whose name
// matches the pattern's last part: '*' and '?' wildcards, ASCII case ignored;
// "*.*" matches every name, with or without a dot, as on Windows.
bool PlatWildcardExists(const char* winPattern);
// Creates every missing folder of the path; true if it exists as a folder afterwards.
bool CreateDirectoryTree(const char* winPath);

// Appends the bytes to the file (created when missing; emptied first with
// bTruncate) with one write() on a descriptor opened O_APPEND, so lines from
// several writers of one file never interleave. False when the file cannot
// be opened or the write falls short.
bool PlatAppendToFile(const char* winPath, const void* pData, size_t len, bool bTruncate = false);
