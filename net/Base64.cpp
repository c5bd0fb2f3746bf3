/*
 * Turns bytes into Base64 text and back through a 256-entry table that the constructor fills. Both
 * directions clear the output first and then append to it group by group, three bytes against four
 * characters. The two public encoders share Encode and differ in line length; DecodeText measures
 * its string and passes it to DecodeBytes.
 */
#include "net/Base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr signed char kSkip = -2;
constexpr signed char kBad = -1;

}  // namespace

CBase64Codec::CBase64Codec() {
    BuildDecodeTable();
}

// The order matters: all entries start as bad, then the alphabet and the blanks overwrite theirs.
// The marks are negative, so they cannot be mistaken for the values 0 to 63.
void CBase64Codec::BuildDecodeTable() {
    std::memset(m_decode, kBad, sizeof(m_decode));
    for (int i = 0; i < 64; ++i) {
        m_decode[static_cast<BYTE>(kAlphabet[i])] = static_cast<signed char>(i);
    }
    for (char c : {'\t', '\n', '\r', ' '}) {
        m_decode[static_cast<BYTE>(c)] = kSkip;
    }
}

BOOL CBase64Codec::DecodeText(const char* pszText, CByteBuffer& out) {
    if (pszText == nullptr) {
        out.Truncate(0);
        return FALSE;
    }
    return DecodeBytes(reinterpret_cast<const BYTE*>(pszText), static_cast<DWORD>(std::strlen(pszText)), out);
}

// pData must not point into out, whose storage is overwritten and may move. Anything after the
// first '=' is ignored, and missing padding is accepted because the rest is judged by nHave alone.
BOOL CBase64Codec::DecodeBytes(const BYTE* pData, DWORD nLength, CByteBuffer& out) {
    out.Truncate(0);
    if (pData == nullptr && nLength != 0) {
        return FALSE;
    }
    DWORD dwBits = 0;
    int nHave = 0;
    BYTE group[3];
    for (DWORD i = 0; i < nLength && pData[i] != '='; ++i) {
        signed char v = m_decode[pData[i]];
        if (v == kSkip) {
            continue;
        }
        if (v == kBad) {
            out.Truncate(0);
            return FALSE;
        }
        dwBits = (dwBits << 6) | static_cast<DWORD>(v);
        if (++nHave == 4) {
            group[0] = static_cast<BYTE>(dwBits >> 16);
            group[1] = static_cast<BYTE>(dwBits >> 8);
            group[2] = static_cast<BYTE>(dwBits);
            if (out.Append(group, 3) == 0) {
                out.Truncate(0);
                return FALSE;
            }
            dwBits = 0;
            nHave = 0;
        }
    }
    if (nHave == 1) {
        out.Truncate(0);  // six bits make no byte
        return FALSE;
    }
    if (nHave > 1) {
        // Moves a short group to where a full one would sit. "TQ==" gives 19 and 16, so 0x4D0
        // shifted by 12 is 0x4D0000, and nHave - 1 = 1 byte, 0x4D, is written.
        dwBits <<= 6 * (4 - nHave);
        group[0] = static_cast<BYTE>(dwBits >> 16);
        group[1] = static_cast<BYTE>(dwBits >> 8);
        if (out.Append(group, static_cast<DWORD>(nHave - 1)) == 0) {
            out.Truncate(0);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CBase64Codec::Encode(const BYTE* pData, DWORD nLength, DWORD nLineLength, CByteBuffer& out) {
    out.Truncate(0);
    if (pData == nullptr && nLength != 0) {
        return FALSE;
    }
    DWORD nColumn = 0;
    char quad[4];
    for (DWORD i = 0; i < nLength; i += 3) {
        DWORD nTake = nLength - i < 3 ? nLength - i : 3;
        DWORD dwBits = static_cast<DWORD>(pData[i]) << 16;
        if (nTake > 1) dwBits |= static_cast<DWORD>(pData[i + 1]) << 8;
        if (nTake > 2) dwBits |= pData[i + 2];
        quad[0] = kAlphabet[(dwBits >> 18) & 63];
        quad[1] = kAlphabet[(dwBits >> 12) & 63];
        quad[2] = nTake > 1 ? kAlphabet[(dwBits >> 6) & 63] : '=';
        quad[3] = nTake > 2 ? kAlphabet[dwBits & 63] : '=';
        // The break goes in before the next group, so the text does not end with one. Columns grow
        // by 4, so a line length has to be a multiple of 4 to be met; 72 is 18 groups.
        if (nLineLength != 0 && nColumn == nLineLength) {
            if (out.Append("\r\n", 2) == 0) return FALSE;
            nColumn = 0;
        }
        if (out.Append(quad, 4) == 0) {
            out.Truncate(0);
            return FALSE;
        }
        nColumn += 4;
    }
    return TRUE;
}

BOOL CBase64Codec::EncodeToText(const BYTE* pData, DWORD nLength, CString& out) {
    CByteBuffer bytes;
    if (!Encode(pData, nLength, 72, bytes)) {
        out.Empty();
        return FALSE;
    }
    out = CString(reinterpret_cast<const char*>(bytes.GetData()), static_cast<int>(bytes.GetLength()));
    return TRUE;
}

BOOL CBase64Codec::EncodeToBytes(const BYTE* pData, DWORD nLength, CByteBuffer& out) {
    return Encode(pData, nLength, 0, out);
}
