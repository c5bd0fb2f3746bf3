/*
 * Turns a message into its wire form and back. Encoding runs ZlibStep and then CipherStep, each
 * putting a step header in front of its result; decoding peels the headers off in the opposite
 * order and lets their flags say whether a step was applied. CPacketCodec keeps the key pointer
 * and the flags, while the static Transform functions of CZlibStep and CCipherStep check the flag
 * bits and call the zlib and AES code. The CRC-32 functions stand apart from this path.
 */
#include "net/PacketCodec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/base/Paths.h"

// Writes 20 bytes at fixed offsets; the caller provides the room.
void WriteStepHeader(BYTE* p, const YskStepHeader& header) {
    MJ_WriteU32(p, header.dwFlags);
    MJ_WriteU32(p + 4, header.dwPlainSize);
    MJ_WriteU32(p + 8, header.dwReserved1);
    MJ_WriteU32(p + 12, header.dwReserved2);
    MJ_WriteU32(p + 16, header.dwDataSize);
}

BOOL ReadStepHeader(const BYTE* p, DWORD nLength, YskStepHeader& header) {
    if (p == nullptr || nLength < YSK_STEP_HEADER_SIZE) {
        return FALSE;
    }
    header.dwFlags = MJ_ReadU32(p);
    header.dwPlainSize = MJ_ReadU32(p + 4);
    header.dwReserved1 = MJ_ReadU32(p + 8);
    header.dwReserved2 = MJ_ReadU32(p + 12);
    header.dwDataSize = MJ_ReadU32(p + 16);
    return TRUE;
}

// ---------------------------------------------------------------- AES

CAesCipher::~CAesCipher() {
    // Both free calls accept null, so a cipher that was never used needs no special case.
    EVP_CIPHER_CTX_free(m_pEncrypt);
    EVP_CIPHER_CTX_free(m_pDecrypt);
    OPENSSL_cleanse(m_key, sizeof(m_key));
}

// Rounds follow from the key words: 4, 6 or 8 words give 10, 12 or 14, and Context picks the
// cipher by that number. Sizes above 256 are mapped to 0 words first, because nBits + 31 could
// wrap. 100 bits round up to 4 words, so 16 bytes are read from pKey. A refused key leaves the
// previous one in force.
BOOL CAesCipher::SetKey(const BYTE* pKey, DWORD nBits) {
    DWORD nWords = nBits > 256 ? 0 : (nBits + 31) / 32;
    if (pKey == nullptr || (nWords != 4 && nWords != 6 && nWords != 8)) {
        return FALSE;
    }
    // Wiping all 32 bytes first keeps the tail of a longer old key from staying behind a shorter
    // new one.
    OPENSSL_cleanse(m_key, sizeof(m_key));
    std::memcpy(m_key, pKey, nWords * 4);
    m_nRounds = static_cast<int>(nWords) + 6;
    // A new key invalidates both schedules; they are rebuilt on first use.
    EVP_CIPHER_CTX_free(m_pEncrypt);
    EVP_CIPHER_CTX_free(m_pDecrypt);
    m_pEncrypt = nullptr;
    m_pDecrypt = nullptr;
    return TRUE;
}

// Builds the context for one direction on first use and caches it. pCtx is a reference to the
// member, so the assignment at the end stores it there. Before a successful SetKey the round count
// is 0 and the answer is null, which RunBlocks turns into FALSE.
evp_cipher_ctx_st* CAesCipher::Context(bool bEncrypt) {
    evp_cipher_ctx_st*& pCtx = bEncrypt ? m_pEncrypt : m_pDecrypt;
    if (pCtx != nullptr) {
        return pCtx;
    }
    const EVP_CIPHER* pCipher = nullptr;
    switch (m_nRounds) {
        case 10:
            pCipher = EVP_aes_128_ecb();
            break;
        case 12:
            pCipher = EVP_aes_192_ecb();
            break;
        case 14:
            pCipher = EVP_aes_256_ecb();
            break;
        default:
            return nullptr;
    }
    EVP_CIPHER_CTX* pNew = EVP_CIPHER_CTX_new();
    if (pNew == nullptr) {
        return nullptr;
    }
    // With padding on, decryption would hold back the last block and the length check in RunBlocks
    // would fail. ECB on whole blocks also leaves nothing buffered, so a cached context serves
    // call after call without a new init.
    if (EVP_CipherInit_ex(pNew, pCipher, nullptr, m_key, nullptr, bEncrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(pNew, 0) != 1) {
        EVP_CIPHER_CTX_free(pNew);
        return nullptr;
    }
    pCtx = pNew;
    return pCtx;
}

namespace {

// Whole blocks only; in and out may be the same buffer.
BOOL RunBlocks(EVP_CIPHER_CTX* pCtx, const BYTE* pIn, DWORD nLength, BYTE* pOut) {
    if (pCtx == nullptr) {
        return FALSE;
    }
    // Inputs under 16 bytes reach this with no whole block, and pIn may then be null.
    if (nLength == 0) {
        return TRUE;
    }
    int nOut = 0;
    return EVP_CipherUpdate(pCtx, pOut, &nOut, pIn, static_cast<int>(nLength)) == 1 &&
                   static_cast<DWORD>(nOut) == nLength
               ? TRUE
               : FALSE;
}

}  // namespace

BOOL CAesCipher::EncryptBlock(const BYTE* pIn, BYTE* pOut) {
    return RunBlocks(Context(true), pIn, 16, pOut);
}

BOOL CAesCipher::DecryptBlock(const BYTE* pIn, BYTE* pOut) {
    return RunBlocks(Context(false), pIn, 16, pOut);
}

// The limit on nLength keeps EncryptedSize from wrapping past 32 bits. *pnOutLength is updated
// only on success.
BOOL CAesCipher::EncryptBuffer(const BYTE* pIn, DWORD nLength, BYTE* pOut, DWORD* pnOutLength) {
    if (pnOutLength == nullptr || pOut == nullptr || (pIn == nullptr && nLength != 0) ||
        nLength > 0xFFFFFFFFu - 16) {
        return FALSE;
    }
    DWORD nSize = EncryptedSize(nLength);
    if (*pnOutLength < nSize) {
        return FALSE;
    }
    // 35 bytes split into 32 whole ones and a last block of 3 bytes plus 13 zeros, 48 in all. 32
    // bytes also give 48, the last block being all zeros. The tail is copied before any output is
    // written, so pIn and pOut may be the same buffer.
    DWORD nWhole = nLength - nLength % 16;
    BYTE last[16] = {};
    if (nLength != nWhole) {
        std::memcpy(last, pIn + nWhole, nLength - nWhole);
    }
    EVP_CIPHER_CTX* pCtx = Context(true);
    if (!RunBlocks(pCtx, pIn, nWhole, pOut) || !RunBlocks(pCtx, last, 16, pOut + nWhole)) {
        return FALSE;
    }
    *pnOutLength = nSize;
    return TRUE;
}

// The zero padding stays in the output: the cipher cannot tell it from data, so the caller cuts it
// off by a size it knows, as CipherStep does with dwPlainSize.
BOOL CAesCipher::DecryptBuffer(const BYTE* pIn, DWORD nLength, BYTE* pOut, DWORD* pnOutLength) {
    if (pnOutLength == nullptr || nLength % 16 != 0 || *pnOutLength < nLength ||
        (nLength != 0 && (pIn == nullptr || pOut == nullptr))) {
        return FALSE;
    }
    if (!RunBlocks(Context(false), pIn, nLength, pOut)) {
        return FALSE;
    }
    *pnOutLength = nLength;
    return TRUE;
}

// ---------------------------------------------------------------- CRC-32

DWORD CCrc32::Compute(const void* pData, size_t nLength) {
    if (pData == nullptr || nLength == 0) {
        return 0;
    }
    return Extend(0, pData, nLength);
}

DWORD CCrc32::Extend(DWORD dwCrc, const void* pData, size_t nLength) {
    // crc32_z answers 0 for a null buffer, which would lose the running CRC; an empty piece must
    // leave it unchanged.
    if (pData == nullptr || nLength == 0) {
        return dwCrc;
    }
    return static_cast<DWORD>(crc32_z(dwCrc, static_cast<const Bytef*>(pData), nLength));
}

// ---------------------------------------------------------------- zlib

namespace {

// The deflate input chunk decides where the sync flushes fall, so changing it changes the
// compressed bytes: 70000 bytes go in as 32768, 32768 and 4464, with a flush after each. The other
// sizes affect only buffering.
constexpr DWORD kDeflateInChunk = 32768;
constexpr DWORD kDeflateOutPortion = 4096;
constexpr DWORD kInflateInChunk = 4096;
constexpr DWORD kInflateOutPortion = 32768;

}  // namespace

BOOL ZlibCompress(const BYTE* pIn, DWORD nLength, CByteBuffer& out) {
    out.Clear();
    if (pIn == nullptr || nLength == 0) {
        return FALSE;
    }
    z_stream zs;
    // Null allocator fields make zlib use its default ones.
    std::memset(&zs, 0, sizeof(zs));
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) {
        return FALSE;
    }
    BOOL bOk = TRUE;
    BYTE portion[kDeflateOutPortion];
    // A sync flush after each input chunk and never Z_FINISH: the stream ends
    // at the last flush point, without a final block or Adler-32 trailer.
    for (DWORD nOffset = 0; bOk && nOffset < nLength;) {
        DWORD nChunk = nLength - nOffset < kDeflateInChunk ? nLength - nOffset : kDeflateInChunk;
        zs.next_in = const_cast<Bytef*>(pIn + nOffset);
        zs.avail_in = nChunk;
        // A completely filled portion may mean that more output is pending, so deflate is called
        // again until it leaves room.
        do {
            zs.next_out = portion;
            zs.avail_out = kDeflateOutPortion;
            int rc = deflate(&zs, Z_SYNC_FLUSH);
            // Z_BUF_ERROR means only that nothing was left to do, as when the previous call filled
            // the portion exactly.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                bOk = FALSE;
                break;
            }
            DWORD nMade = kDeflateOutPortion - zs.avail_out;
            if (nMade != 0 && out.Append(portion, nMade) != nMade) {
                bOk = FALSE;
                break;
            }
        } while (zs.avail_out == 0);
        nOffset += nChunk;
    }
    // The result is not checked: zlib may report a data error for a stream ended without Z_FINISH,
    // which is the normal case here.
    deflateEnd(&zs);
    if (!bOk || out.GetLength() == 0) {
        out.Clear();
        return FALSE;
    }
    return TRUE;
}

// Running out of input is a normal end, since ZlibCompress writes no final block; Z_STREAM_END is
// accepted but not required.
BOOL ZlibDecompress(const BYTE* pIn, DWORD nLength, CByteBuffer& out, DWORD nMaxOut) {
    out.Clear();
    if (pIn == nullptr || nLength == 0) {
        return FALSE;
    }
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    if (inflateInit(&zs) != Z_OK) {
        return FALSE;
    }
    // Without storage the loop is skipped, and inflateEnd still runs below.
    std::unique_ptr<BYTE[]> portion(new (std::nothrow) BYTE[kInflateOutPortion]);
    BOOL bOk = portion != nullptr;
    bool bEnd = false;
    for (DWORD nOffset = 0; bOk && !bEnd && nOffset < nLength;) {
        DWORD nChunk = nLength - nOffset < kInflateInChunk ? nLength - nOffset : kInflateInChunk;
        zs.next_in = const_cast<Bytef*>(pIn + nOffset);
        zs.avail_in = nChunk;
        // Goes round again while output may be pending or input of this chunk is left.
        do {
            zs.next_out = portion.get();
            zs.avail_out = kInflateOutPortion;
            int rc = inflate(&zs, Z_SYNC_FLUSH);
            DWORD nMade = kInflateOutPortion - zs.avail_out;
            // Written as a subtraction so that no sum can overflow. It cannot go below zero,
            // because this same test has kept the length within nMaxOut.
            if (nMade > nMaxOut - out.GetLength()) {
                bOk = FALSE;  // past the cap: a small message may not claim megabytes
                break;
            }
            DWORD nNeed = out.GetLength() + nMade;
            if (nNeed > out.GetCapacity()) {
                // Doubling keeps a large message from being moved once per portion.
                DWORD nDouble = out.GetLength() < nMaxOut / 2 ? out.GetLength() * 2 : nMaxOut;
                // With 40000 bytes held and 32768 new ones, 72768 are needed and 80000 are
                // reserved. The first portion finds a length of 0, so the exact need is used.
                out.EnsureCapacity(nDouble > nNeed ? nDouble : nNeed);
            }
            // Output is stored before rc is examined, because the call that returns Z_STREAM_END
            // can still deliver the last bytes.
            if (nMade != 0 && out.Append(portion.get(), nMade) != nMade) {
                bOk = FALSE;
                break;
            }
            if (rc == Z_STREAM_END) {
                bEnd = true;  // a peer that did finish its stream: what follows is not ours
                break;
            }
            if (rc == Z_BUF_ERROR) {
                break;  // no progress possible until more input
            }
            if (rc != Z_OK) {
                bOk = FALSE;  // corrupt data is not a shorter message
                break;
            }
        } while (zs.avail_out == 0 || zs.avail_in != 0);
        nOffset += nChunk;
    }
    inflateEnd(&zs);
    if (!bOk || out.GetLength() == 0) {
        out.Clear();
        return FALSE;
    }
    return TRUE;
}

// Bit 1 is tested first, so it wins if both direction bits are set.
BOOL CZlibStep::Transform(const BYTE* pIn, DWORD nLength, CByteBuffer& out, DWORD dwFlags) {
    if ((dwFlags & YSK_STEP_ZLIB) == 0) {
        return FALSE;
    }
    if (dwFlags & 1) {
        return ZlibCompress(pIn, nLength, out);
    }
    if (dwFlags & 2) {
        return ZlibDecompress(pIn, nLength, out);
    }
    return FALSE;
}

// *pnOutLength is purely an output here: its incoming value is not read as a capacity, so pOut
// must already have the room that a size query reports.
BOOL CCipherStep::Transform(const BYTE* pKey, DWORD nKeyBits, const BYTE* pIn, DWORD nLength, BYTE* pOut,
                            DWORD* pnOutLength, DWORD dwMode) {
    if ((dwMode & YSK_STEP_CIPHER) == 0 || pnOutLength == nullptr) {
        return FALSE;
    }
    if (dwMode & 1) {
        if (nLength > 0xFFFFFFFFu - 16) {
            return FALSE;
        }
        *pnOutLength = CAesCipher::EncryptedSize(nLength);
    } else if (dwMode & 2) {
        *pnOutLength = nLength;
        // The size is stored before this test, so it is reported even when the length is refused.
        if (nLength % 16 != 0) {
            return FALSE;
        }
    } else {
        return FALSE;
    }
    // The size query returns before the key is looked at; a null key or a bad key size shows up
    // only in the call that does the work.
    if (pOut == nullptr) {
        return TRUE;
    }
    // The cipher lives for this one call, and its destructor wipes the key copy on each way out.
    CAesCipher aes;
    if (!aes.SetKey(pKey, nKeyBits)) {
        return FALSE;
    }
    DWORD nCap = *pnOutLength;
    return (dwMode & 1) ? aes.EncryptBuffer(pIn, nLength, pOut, &nCap)
                        : aes.DecryptBuffer(pIn, nLength, pOut, &nCap);
}

// ---------------------------------------------------------------- codec

CPacketCodec::CPacketCodec(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags) {
    SetParams(pKey, nKeyBits, dwCipherFlags, dwZlibFlags);
}

void CPacketCodec::SetParams(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags) {
    // Only the pointer is kept, so the key bytes must stay in place for as long as the codec is
    // used.
    m_pKey = pKey;
    m_nKeyBits = nKeyBits;
    m_dwCipherFlags = dwCipherFlags;
    m_dwZlibFlags = dwZlibFlags;
}

// With zlib off, 100 bytes become 120 after the first header; the cipher step pads these to 128
// and adds its own header, 148 in all. An empty message is valid too: its zlib header alone is
// enciphered, giving 20 + 32 bytes.
BOOL CPacketCodec::Transform(CByteBuffer& buffer, int nMode) {
    if (nMode != YSK_MODE_ENCODE && nMode != YSK_MODE_DECODE) {
        return FALSE;
    }
    // Work on a copy so that a failing second step leaves the caller's bytes.
    CByteBuffer work;
    if (buffer.GetLength() != 0 && work.Append(buffer.GetData(), buffer.GetLength()) == 0) {
        return FALSE;
    }
    // The second step runs only if the first succeeded. Decoding has to start with the cipher,
    // since the zlib header lies inside the enciphered data.
    BOOL bOk = nMode == YSK_MODE_ENCODE ? (ZlibStep(work, nMode) && CipherStep(work, nMode))
                                        : (CipherStep(work, nMode) && ZlibStep(work, nMode));
    if (!bOk) {
        return FALSE;
    }
    buffer.Swap(work);
    return TRUE;
}

namespace {

// Replaces buffer with [header][data]; FALSE (buffer unchanged) without storage.
BOOL Wrap(CByteBuffer& buffer, DWORD dwFlags, DWORD nPlain, const BYTE* pData, DWORD nData) {
    CByteBuffer out;
    // Room for both parts is reserved up front, which is why the two appends are not checked.
    if (!out.EnsureCapacity(YSK_STEP_HEADER_SIZE + nData)) {
        return FALSE;
    }
    BYTE head[YSK_STEP_HEADER_SIZE];
    WriteStepHeader(head, YskStepHeader{dwFlags, nPlain, 0, 0, nData});
    out.Append(head, sizeof(head));
    if (nData != 0) {
        out.Append(pData, nData);
    }
    buffer.Swap(out);
    return TRUE;
}

// A step turned off only puts its header in front.
BOOL WrapPlain(CByteBuffer& buffer) {
    // Flags of 0 tell the decoder to drop the header and take the rest as it is; both size fields
    // hold the same number.
    DWORD n = buffer.GetLength();
    BYTE head[YSK_STEP_HEADER_SIZE];
    WriteStepHeader(head, YskStepHeader{0, n, 0, 0, n});
    return buffer.Prepend(head, sizeof(head)) == sizeof(head);
}

}  // namespace

BOOL CPacketCodec::ZlibStep(CByteBuffer& buffer, int nMode) {
    if (nMode == YSK_MODE_ENCODE) {
        DWORD n = buffer.GetLength();
        if (m_dwZlibFlags == 0) {
            return WrapPlain(buffer);
        }
        CByteBuffer packed;
        // The direction bit goes into the call only; the header carries the configured flags. An
        // empty message also fails here and travels plain.
        if (!m_zlibStep.Transform(buffer.GetData(), n, packed, m_dwZlibFlags | 1)) {
            return WrapPlain(buffer);  // the receiver reads the flags, so plain is fine
        }
        return Wrap(buffer, m_dwZlibFlags, n, packed.GetData(), packed.GetLength());
    }
    if (nMode != YSK_MODE_DECODE) {
        return FALSE;
    }
    YskStepHeader header;
    if (!ReadStepHeader(buffer.GetData(), buffer.GetLength(), header)) {
        return FALSE;
    }
    if (header.dwFlags == 0) {
        buffer.Drop(YSK_STEP_HEADER_SIZE);
        return TRUE;
    }
    // Cannot wrap: ReadStepHeader has refused anything shorter than a header.
    DWORD nData = buffer.GetLength() - YSK_STEP_HEADER_SIZE;
    if (nData != header.dwDataSize) {
        return FALSE;
    }
    // The direction is ours to choose, never the peer's flag bits.
    CByteBuffer plain;
    // Flags of 0x401 become 0x402: the two direction bits are cleared and decompression is set.
    if (!m_zlibStep.Transform(buffer.At(YSK_STEP_HEADER_SIZE), nData, plain, (header.dwFlags & ~3u) | 2)) {
        return FALSE;
    }
    buffer.Swap(plain);
    return TRUE;
}

// Unlike ZlibStep, a failed encode does not fall back to WrapPlain: with the cipher switched on,
// the message must not go out unenciphered.
BOOL CPacketCodec::CipherStep(CByteBuffer& buffer, int nMode) {
    if (nMode == YSK_MODE_ENCODE) {
        DWORD n = buffer.GetLength();
        if (m_dwCipherFlags == 0) {
            return WrapPlain(buffer);
        }
        DWORD dwMode = m_dwCipherFlags | 1;
        DWORD nSize = 0;
        if (!m_cipherStep.Transform(m_pKey, m_nKeyBits, buffer.GetData(), n, nullptr, &nSize, dwMode)) {
            return FALSE;
        }
        CByteBuffer out;
        // Header and data share one allocation, and the cipher writes directly behind the header.
        BYTE* pOut = out.AppendSpace(YSK_STEP_HEADER_SIZE + nSize);
        if (pOut == nullptr) {
            return FALSE;
        }
        // The header records the unpadded size n, without which the receiver could not tell
        // padding zeros from message zeros.
        WriteStepHeader(pOut, YskStepHeader{m_dwCipherFlags, n, 0, 0, nSize});
        if (!m_cipherStep.Transform(m_pKey, m_nKeyBits, buffer.GetData(), n, pOut + YSK_STEP_HEADER_SIZE,
                                    &nSize, dwMode)) {
            return FALSE;
        }
        buffer.Swap(out);
        return TRUE;
    }
    if (nMode != YSK_MODE_DECODE) {
        return FALSE;
    }
    YskStepHeader header;
    if (!ReadStepHeader(buffer.GetData(), buffer.GetLength(), header)) {
        return FALSE;
    }
    if (header.dwFlags == 0) {
        buffer.Drop(YSK_STEP_HEADER_SIZE);
        return TRUE;
    }
    DWORD nData = buffer.GetLength() - YSK_STEP_HEADER_SIZE;
    // Padding only adds bytes, so the plain size can never exceed the data: 120 plain bytes arrive
    // as 128. Truncate below relies on this.
    if (nData != header.dwDataSize || header.dwPlainSize > nData) {
        return FALSE;
    }
    DWORD dwMode = (header.dwFlags & ~3u) | 2;
    DWORD nSize = 0;
    if (!m_cipherStep.Transform(m_pKey, m_nKeyBits, buffer.At(YSK_STEP_HEADER_SIZE), nData, nullptr, &nSize,
                                dwMode)) {
        return FALSE;
    }
    // Decipher in place behind the header, then keep the plain bytes.
    if (nSize != 0 && !m_cipherStep.Transform(m_pKey, m_nKeyBits, buffer.At(YSK_STEP_HEADER_SIZE), nData,
                                              buffer.At(YSK_STEP_HEADER_SIZE), &nSize, dwMode)) {
        return FALSE;
    }
    buffer.Drop(YSK_STEP_HEADER_SIZE);
    // The header must be gone by now, because dwPlainSize counts from the first data byte.
    buffer.Truncate(header.dwPlainSize);  // the zero padding
    return TRUE;
}

// Each chunk becomes a record with its own header, so decoding must read in record sizes, not in
// the encoding nChunk. With the cipher on, chunks of 1000 bytes become records of 20 + 1008, and
// decoding needs nChunk = 1028. The zlib step is not involved.
BOOL CPacketCodec::TransformFile(const char* pszSource, const char* pszDest, DWORD nChunk, int nMode) {
    if (pszSource == nullptr || pszDest == nullptr) {
        return FALSE;
    }
    std::FILE* pIn = std::fopen(MapPathToDisk(pszSource).c_str(), "rb");
    if (pIn == nullptr) {
        return FALSE;
    }
    std::FILE* pOut = std::fopen(MapPathToDisk(pszDest).c_str(), "wb");
    if (pOut == nullptr) {
        std::fclose(pIn);
        return FALSE;
    }
    // Both files are already open here, so even a chunk size of 0 leaves an emptied destination
    // behind.
    BOOL bOk = nChunk != 0;
    std::unique_ptr<BYTE[]> chunk(bOk ? new (std::nothrow) BYTE[nChunk] : nullptr);
    bOk = bOk && chunk != nullptr;
    while (bOk) {
        size_t nRead = std::fread(chunk.get(), 1, nChunk, pIn);
        // An empty source ends here at once and gives an empty destination and TRUE.
        if (nRead == 0) {
            break;
        }
        CByteBuffer work;
        work.Append(chunk.get(), static_cast<DWORD>(nRead));
        if (!CipherStep(work, nMode) ||
            std::fwrite(work.GetData(), 1, work.GetLength(), pOut) != work.GetLength()) {
            bOk = FALSE;
        }
        // A short read is the last chunk, which may be smaller than the others.
        if (nRead < nChunk) {
            break;
        }
    }
    std::fclose(pIn);
    // Closing flushes what stdio still holds, so a full disk may show only here.
    if (std::fclose(pOut) != 0) {
        bOk = FALSE;
    }
    return bOk;
}
