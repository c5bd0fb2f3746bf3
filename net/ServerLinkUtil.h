// Helpers of the server link's requests: bodies built by offset, reply words
// read within the reply, and server texts taken no further than their bytes.
#pragma once

#include <openssl/crypto.h>

#include <cstring>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/ServerLinkApp.h"
#include "platform/base/CString.h"
#include "platform/base/Gbk.h"

// Wait cursor for the length of a blocking call.
class CLinkWaitCursor {
public:
    explicit CLinkWaitCursor(IServerLinkApp* pApp) : m_pApp(pApp) {
        if (m_pApp != nullptr) m_pApp->BeginWaitCursor();
    }
    ~CLinkWaitCursor() {
        if (m_pApp != nullptr) m_pApp->EndWaitCursor();
    }
    CLinkWaitCursor(const CLinkWaitCursor&) = delete;
    CLinkWaitCursor& operator=(const CLinkWaitCursor&) = delete;

private:
    IServerLinkApp* m_pApp;
};

// A request body: nSize zero bytes filled by offset. Writes that would pass
// the end are dropped (the layouts are fixed, so none does).
class CRequestBody {
public:
    explicit CRequestBody(DWORD nSize) : m_bytes(nSize, 0) {}
    void PutWord(DWORD nOffset, DWORD dwValue) {
        if (nOffset <= m_bytes.size() && m_bytes.size() - nOffset >= 4)
            MJ_WriteU32(&m_bytes[nOffset], dwValue);
    }
    void PutInt(DWORD nOffset, int nValue) { PutWord(nOffset, static_cast<DWORD>(nValue)); }
    // At most nMaxBytes of the text, cut between characters, then its NUL.
    void PutText(DWORD nOffset, const char* pszText, DWORD nMaxBytes) {
        if (pszText == nullptr || nOffset >= m_bytes.size()) return;
        DWORD nRoom = static_cast<DWORD>(m_bytes.size()) - nOffset - 1;
        DWORD nMax = nMaxBytes < nRoom ? nMaxBytes : nRoom;
        size_t n = GbkSafeCut(pszText, std::strlen(pszText), nMax);
        std::memcpy(&m_bytes[nOffset], pszText, n);
        m_bytes[nOffset + n] = 0;
    }
    void PutBytes(DWORD nOffset, const BYTE* pBytes, DWORD nLength) {
        if (nOffset <= m_bytes.size() && m_bytes.size() - nOffset >= nLength && nLength > 0)
            std::memcpy(&m_bytes[nOffset], pBytes, nLength);
    }
    const BYTE* Data() const { return m_bytes.data(); }
    BYTE* Data() { return m_bytes.data(); }
    DWORD Size() const { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<BYTE> m_bytes;
};

// Word i of a reply; 0 for a word the reply does not hold.
inline DWORD ReplyWord(const std::vector<BYTE>& reply, DWORD nIndex) {
    if (nIndex >= reply.size() / 4) return 0;
    return MJ_ReadU32(reply.data() + 4 * static_cast<size_t>(nIndex));
}

// A text the server sent: up to its NUL or the end of its bytes, never
// ending inside a double-byte character.
inline CString ServerText(const BYTE* pBytes, DWORD nLength) {
    if (pBytes == nullptr || nLength == 0) return CString();
    const char* psz = reinterpret_cast<const char*>(pBytes);
    return CString(psz, static_cast<int>(GbkSafeCut(psz, nLength, nLength)));
}

// Clears a buffer that held a secret; the compiler may not drop it.
inline void SecureZero(void* p, size_t n) {
    OPENSSL_cleanse(p, n);
}
