/*
 * Fills the key table and the greeting from an ini file and hands them out again. Load wipes the
 * old state first, checks the greeting, parses the rows straight into the table and raises
 * m_bLoaded as its last step, so a half-read file never counts as loaded. Failures after the
 * greeting is stored go through Clear. GetKeyRow relies on the per-row flags, not on the table
 * bytes, which are simply zero for an absent row.
 */
#include "net/LinkSettings.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

#include "platform/base/Profile.h"
#include "util/YskUtil.h"

namespace {

const char kSection[] = "LINK";
const char kFileName[] = "netlink.ini";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// FALSE for anything but 32 to 256 hex digits in pairs.
BOOL ParseRow(const char* pszHex, BYTE* pRow) {
    size_t n = std::strlen(pszHex);
    if (n < 32 || n > 2 * YSK_KEY_ROW_SIZE || n % 2 != 0) {
        return FALSE;
    }
    for (size_t i = 0; i < n; i += 2) {
        int hi = HexValue(pszHex[i]);
        int lo = HexValue(pszHex[i + 1]);
        if (hi < 0 || lo < 0) {
            return FALSE;
        }
        // "A1" gives 10 * 16 + 1 = 161. A bad digit further on leaves the bytes before it written;
        // Load then clears the whole table.
        pRow[i / 2] = static_cast<BYTE>(hi * 16 + lo);
    }
    return TRUE;
}

BOOL ValidGreeting(const char* psz) {
    if (std::strlen(psz) != YSK_GREETING_LENGTH) {
        return FALSE;
    }
    for (const char* p = psz; *p != '\0'; ++p) {
        // Bytes from 0x80 up fail either way: as negative values where char is signed, as values
        // above 0x7E where it is not.
        if (*p < 0x20 || *p > 0x7E) {
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace

CLinkSettings::CLinkSettings() {
    Clear();
}

CLinkSettings::~CLinkSettings() {
    Clear();
}

void CLinkSettings::Clear() {
    // A plain memset just before destruction may be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(m_table, sizeof(m_table));
    OPENSSL_cleanse(m_szGreeting, sizeof(m_szGreeting));
    for (BOOL& b : m_bRowSet) {
        b = FALSE;
    }
    m_bLoaded = FALSE;
}

CString CLinkSettings::DefaultPath() {
    CString path;
    GetModuleFolder(path);
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') {
        path += '\\';
    }
    path += kFileName;
    return path;
}

BOOL CLinkSettings::Load(const char* pszIniPath) {
    Clear();
    if (pszIniPath == nullptr) {
        return FALSE;
    }
    // One byte more than the longest valid value, so an over-long one shows.
    char value[2 * YSK_KEY_ROW_SIZE + 2];
    GetPrivateProfileString(kSection, "Greeting", "", value, sizeof(value), pszIniPath);
    if (!ValidGreeting(value)) {
        OPENSSL_cleanse(value, sizeof(value));
        WriteLog("link settings: [%s] Greeting missing or not %lu printable characters in %s", kSection,
                 static_cast<unsigned long>(YSK_GREETING_LENGTH), pszIniPath);
        return FALSE;
    }
    std::memcpy(m_szGreeting, value, YSK_GREETING_LENGTH + 1);

    int nRows = 0;
    for (int nRow = 0; nRow < YSK_KEY_ROWS; ++nRow) {
        char key[16];
        std::snprintf(key, sizeof(key), "Key%d", nRow);
        GetPrivateProfileString(kSection, key, "", value, sizeof(value), pszIniPath);
        // A missing key and an empty one look the same here: the row stays unset and is no error.
        if (value[0] == '\0') {
            continue;
        }
        BOOL bOk = ParseRow(value, m_table + nRow * YSK_KEY_ROW_SIZE);
        OPENSSL_cleanse(value, sizeof(value));
        if (!bOk) {
            Clear();
            WriteLog("link settings: [%s] %s is not 32 to 256 hex digits in %s", kSection, key, pszIniPath);
            return FALSE;
        }
        m_bRowSet[nRow] = TRUE;
        ++nRows;
    }
    OPENSSL_cleanse(value, sizeof(value));
    if (nRows == 0) {
        Clear();
        WriteLog("link settings: [%s] no key row in %s", kSection, pszIniPath);
        return FALSE;
    }
    m_bLoaded = TRUE;
    return TRUE;
}

// The pointer leads into m_table (row 2 starts at byte 256), so it must not outlive this object,
// and a later Load or Clear changes the bytes behind it.
const BYTE* CLinkSettings::GetKeyRow(int nRow) const {
    if (nRow < 0 || nRow >= YSK_KEY_ROWS || !m_bRowSet[nRow]) {
        return nullptr;
    }
    return m_table + nRow * YSK_KEY_ROW_SIZE;
}

DWORD CLinkSettings::GetGreetingLength() const {
    return m_bLoaded ? YSK_GREETING_LENGTH : 0;
}
