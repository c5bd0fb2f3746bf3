// Base64 (RFC 4648, standard alphabet, '=' padding); the HTTP proxy's
// credentials travel in it.
#pragma once

#include "net/ByteBuffer.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CBase64Codec {
public:
    CBase64Codec();
    virtual void BuildDecodeTable();
    virtual ~CBase64Codec() = default;
    // Decoders skip tab, line feed, carriage return and blank, stop at '=',
    // and fail (empty output, FALSE) on any other character outside the
    // alphabet or on a lone last character.
    virtual BOOL DecodeText(const char* pszText, CByteBuffer& out);
    virtual BOOL DecodeBytes(const BYTE* pData, DWORD nLength, CByteBuffer& out);
    // A new line ("\r\n") after every 72 characters.
    virtual BOOL EncodeToText(const BYTE* pData, DWORD nLength, CString& out);
    // One line, no breaks.
    virtual BOOL EncodeToBytes(const BYTE* pData, DWORD nLength, CByteBuffer& out);

private:
    BOOL Encode(const BYTE* pData, DWORD nLength, DWORD nLineLength, CByteBuffer& out);
    signed char m_decode[256];
};
