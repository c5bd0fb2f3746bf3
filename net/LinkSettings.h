// The key table and the greeting of the game-server link. Both must match the
// server, so they are configuration, never built into the program:
//
//   file     netlink.ini in the program's folder (DefaultPath)
//   section  [LINK]
//   Greeting the greeting text: exactly 20 printable ASCII characters
//   Key0..Key3  the four key rows in hex, 16 to 128 bytes each (32 to 256
//            digits); a shorter row is padded with zeros to 128 bytes. The
//            cipher uses the first 16 bytes of a row. A row left out is not
//            available (GetKeyRow answers nullptr).
//
// Neither the values nor parts of them are ever written to the log.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

constexpr int YSK_KEY_ROWS = 4;
constexpr DWORD YSK_KEY_ROW_SIZE = 128;
constexpr DWORD YSK_GREETING_LENGTH = 20;

class CLinkSettings {
public:
    CLinkSettings();
    ~CLinkSettings();
    CLinkSettings(const CLinkSettings&) = delete;
    CLinkSettings& operator=(const CLinkSettings&) = delete;

    // "<program folder>\netlink.ini".
    static CString DefaultPath();

    // TRUE when the greeting and every row given are valid. On failure
    // nothing is kept and a log line names the key at fault.
    BOOL Load(const char* pszIniPath);
    void Clear();

    BOOL IsLoaded() const { return m_bLoaded; }
    // The 512-byte table: row r starts at r * 128.
    const BYTE* GetKeyTable() const { return m_table; }
    // nullptr for a row out of range or not configured.
    const BYTE* GetKeyRow(int nRow) const;
    // NUL-terminated; empty until loaded.
    const char* GetGreeting() const { return m_szGreeting; }
    DWORD GetGreetingLength() const;

private:
    BYTE m_table[YSK_KEY_ROWS * YSK_KEY_ROW_SIZE];
    BOOL m_bRowSet[YSK_KEY_ROWS];
    char m_szGreeting[YSK_GREETING_LENGTH + 1];
    BOOL m_bLoaded;
};
