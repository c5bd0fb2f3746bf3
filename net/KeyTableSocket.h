// The socket library set up for the platform's game link: a CRC-32 on every
// frame, pieces of at most 4000 bytes, and an AES key taken from a row of the
// key table in the link settings (netlink.ini [LINK]).
#pragma once

#include "net/LinkSettings.h"
#include "net/YskSocket.h"

constexpr DWORD KEY_TABLE_PIECE_LIMIT = 4000;
// The row the game link selects.
constexpr int KEY_ROW_GAME_LINK = 2;

class CKeyTableSocket : public CYskSocket {
public:
    // A null key takes row 0 of the table with 128 bits.
    CKeyTableSocket(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags);
    ~CKeyTableSocket() override;

    // Reads the key table and the greeting; FALSE (logged, nothing kept)
    // when the file does not hold valid settings.
    BOOL LoadLinkSettings(const char* pszIniPath);
    const CLinkSettings& GetLinkSettings() const { return m_settings; }

    // A null key selects row 0 (128 bits). FALSE when that row is not configured.
    BOOL SetCodec(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags) override;
    // Row nRow of the table as a 128-bit key. Loads netlink.ini from the
    // program folder first when no settings are loaded. FALSE, and no key
    // (nothing can be enciphered), for a row that is not configured.
    virtual BOOL SelectKey(int nRow, DWORD dwCipherFlags, DWORD dwZlibFlags);

protected:
    // Loads netlink.ini from the program folder unless settings are loaded.
    BOOL EnsureLinkSettings();

private:
    CLinkSettings m_settings;
};
