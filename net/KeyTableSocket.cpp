#include "net/KeyTableSocket.h"

#include "util/YskUtil.h"

CKeyTableSocket::CKeyTableSocket(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags)
    : CYskSocket(pKey, nKeyBits, dwCipherFlags, dwZlibFlags, 1, KEY_TABLE_PIECE_LIMIT) {
    if (pKey == nullptr) {
        CKeyTableSocket::SetCodec(nullptr, nKeyBits, dwCipherFlags, dwZlibFlags);
    }
}

CKeyTableSocket::~CKeyTableSocket() {
    // The connection thread decodes with a row of the table: it ends before the table goes.
    CYskSocket::Close();
}

BOOL CKeyTableSocket::LoadLinkSettings(const char* pszIniPath) {
    return m_settings.Load(pszIniPath);
}

BOOL CKeyTableSocket::SetCodec(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags) {
    if (pKey == nullptr) {
        pKey = m_settings.GetKeyRow(0);
        nKeyBits = 128;
    }
    CYskSocket::SetCodec(pKey, nKeyBits, dwCipherFlags, dwZlibFlags);
    return pKey != nullptr ? TRUE : FALSE;
}

BOOL CKeyTableSocket::EnsureLinkSettings() {
    return m_settings.IsLoaded() || m_settings.Load(CLinkSettings::DefaultPath()) ? TRUE : FALSE;
}

BOOL CKeyTableSocket::SelectKey(int nRow, DWORD dwCipherFlags, DWORD dwZlibFlags) {
    EnsureLinkSettings();
    const BYTE* pKey = m_settings.GetKeyRow(nRow);
    // Without its row the link has no key: a zero key would be no secret at all.
    CYskSocket::SetCodec(pKey, 128, dwCipherFlags, dwZlibFlags);
    if (pKey == nullptr) {
        WriteLog("link settings: key row %d is not configured", nRow);
        return FALSE;
    }
    return TRUE;
}
