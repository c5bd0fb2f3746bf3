// The codec every message passes through: a zlib step and an AES-128 step,
// each wrapped in a 20-byte step header, and the CRC-32 of the frames.
#pragma once

#include <cstddef>

#include "net/ByteBuffer.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

struct evp_cipher_ctx_st;

constexpr DWORD YSK_STEP_ZLIB = 0x400;
constexpr DWORD YSK_STEP_CIPHER = 0x100;
constexpr int YSK_MODE_ENCODE = 1;
constexpr int YSK_MODE_DECODE = 2;
// Messages are a few kilobytes: a peer may not make us inflate more than this.
constexpr DWORD YSK_MAX_INFLATED = 16u << 20;

// Wire form in front of each step's data (five u32, little-endian).
struct YskStepHeader {
    DWORD dwFlags;      // 0 step off, YSK_STEP_ZLIB or YSK_STEP_CIPHER
    DWORD dwPlainSize;  // size of the data before this step
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwDataSize;  // size of the step data that follows
};
static_assert(sizeof(YskStepHeader) == 20, "step header is 20 bytes on the wire");
constexpr DWORD YSK_STEP_HEADER_SIZE = 20;

void WriteStepHeader(BYTE* p, const YskStepHeader& header);
// FALSE when fewer than 20 bytes are given.
BOOL ReadStepHeader(const BYTE* p, DWORD nLength, YskStepHeader& header);

// FIPS-197 AES in ECB over libcrypto; 128, 192 or 256-bit keys.
class CAesCipher {
public:
    CAesCipher() = default;
    virtual ~CAesCipher();
    CAesCipher(const CAesCipher&) = delete;
    CAesCipher& operator=(const CAesCipher&) = delete;

    // Uses (bits + 31) / 32 key words; only 4, 6 or 8 words are accepted.
    virtual BOOL SetKey(const BYTE* pKey, DWORD nBits);
    virtual BOOL EncryptBlock(const BYTE* pIn, BYTE* pOut);
    virtual BOOL DecryptBlock(const BYTE* pIn, BYTE* pOut);

    // Output is the next multiple of 16 above nLength (a full last block
    // gets one more block of zeros). *pnOutLength: capacity in, size out.
    BOOL EncryptBuffer(const BYTE* pIn, DWORD nLength, BYTE* pOut, DWORD* pnOutLength);
    // nLength must be a multiple of 16.
    BOOL DecryptBuffer(const BYTE* pIn, DWORD nLength, BYTE* pOut, DWORD* pnOutLength);

    static DWORD EncryptedSize(DWORD nLength) { return nLength - nLength % 16 + 16; }

private:
    evp_cipher_ctx_st* Context(bool bEncrypt);

    BYTE m_key[32] = {};
    int m_nRounds = 0;
    evp_cipher_ctx_st* m_pEncrypt = nullptr;
    evp_cipher_ctx_st* m_pDecrypt = nullptr;
};

// Reflected CRC-32 (zlib's): "123456789" gives 0xCBF43926.
class CCrc32 {
public:
    // 0 for no data.
    static DWORD Compute(const void* pData, size_t nLength);
    // Continues a CRC over more bytes (start with 0).
    static DWORD Extend(DWORD dwCrc, const void* pData, size_t nLength);
    // With a progress window: a worker thread computes the CRC of a copy of
    // the data (or of a file), posts its progress to the window and
    // CRC_MSG_DONE (wParam the thread's handle, lParam the CRC) to the
    // window's parent, and ends with the CRC as its exit code. Answers the
    // handle, which the caller closes (PlatCloseThread); null on failure.
    static HANDLE Compute(const void* pData, size_t nLength, HWND hProgress);
    static HANDLE ComputeFile(const char* pszPath, HWND hProgress);
};

constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT CRC_MSG_DONE = 0xADB1;
constexpr size_t CRC_WORKER_CHUNK = 102400;

// zlib with sync flushes and no final block, as peers expect.
BOOL ZlibCompress(const BYTE* pIn, DWORD nLength, CByteBuffer& out);
// Fails on corrupt input, on empty output and past nMaxOut bytes.
BOOL ZlibDecompress(const BYTE* pIn, DWORD nLength, CByteBuffer& out, DWORD nMaxOut = YSK_MAX_INFLATED);

class CZlibStep {
public:
    virtual ~CZlibStep() = default;
    // Needs YSK_STEP_ZLIB in dwFlags; bit 1 compresses, bit 2 decompresses.
    static BOOL Transform(const BYTE* pIn, DWORD nLength, CByteBuffer& out, DWORD dwFlags);
};

class CCipherStep {
public:
    virtual ~CCipherStep() = default;
    // Needs YSK_STEP_CIPHER in dwMode; bit 1 enciphers, bit 2 deciphers.
    // *pnOutLength always receives the output size; with pOut nullptr
    // nothing else happens, so callers ask first and allocate once.
    static BOOL Transform(const BYTE* pKey, DWORD nKeyBits, const BYTE* pIn, DWORD nLength, BYTE* pOut,
                          DWORD* pnOutLength, DWORD dwMode);
};

// Built per message on the caller's stack.
class CPacketCodec {
public:
    CPacketCodec(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags);
    virtual ~CPacketCodec() = default;

    // Encode: zlib step then cipher step; decode: the reverse, by the flags
    // found in the headers. On failure the buffer is left as it was.
    virtual BOOL Transform(CByteBuffer& buffer, int nMode);
    virtual void SetParams(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags);
    virtual BOOL ZlibStep(CByteBuffer& buffer, int nMode);
    virtual BOOL CipherStep(CByteBuffer& buffer, int nMode);
    // Runs the cipher step on each chunk of a file; 0 when a file cannot be opened.
    virtual BOOL TransformFile(const char* pszSource, const char* pszDest, DWORD nChunk, int nMode);

private:
    const BYTE* m_pKey = nullptr;
    DWORD m_nKeyBits = 0;
    DWORD m_dwCipherFlags = 0;
    DWORD m_dwZlibFlags = 0;
    CZlibStep m_zlibStep;
    CCipherStep m_cipherStep;
};
