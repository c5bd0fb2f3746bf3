// Profile (ini) files with the Windows semantics callers rely on. File names
// are Windows-style GBK paths, mapped with MapPathToDisk. Sections and keys
// compare case-insensitively (ASCII); values are trimmed of blanks.
#pragma once

#include "platform/base/WinTypes.h"

// Copies the value (or def when the key or file is missing) into out,
// truncated to size-1 bytes (never splitting a GBK character) and NUL
// terminated; answers the number of bytes copied.
DWORD GetPrivateProfileString(const char* sec, const char* key, const char* def, char* out, DWORD size,
                              const char* file);

// Optional sign and leading decimal digits; def when the key is missing; 0
// when the value does not start with a number.
UINT GetPrivateProfileInt(const char* sec, const char* key, int def, const char* file);

// Creates file, section and key as needed, replaces a value in place and keeps
// every other line byte for byte. val == nullptr deletes the key, key ==
// nullptr deletes the whole section. FALSE when the file cannot be written.
BOOL WritePrivateProfileString(const char* sec, const char* key, const char* val, const char* file);
