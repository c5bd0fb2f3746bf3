/*
 * Converts between messages and the framed pieces that travel on the wire, in both directions.
 * Outgoing, EncodeMessage flattens and encodes a message into a piece list, and BuildMessageFrames
 * wraps each piece in an envelope with sequence numbers and an optional CRC. Incoming,
 * CYskAssembler checks each frame, collects its piece into a message or the awaited reply, and
 * hands over a finished buffer that DecodeMessage turns back into a message. Messages and replies
 * are gathered separately, and only the reply state is guarded by a lock.
 */
#include "net/YskFrame.h"

#include <cstring>
#include <new>

#include "net/PacketCodec.h"
#include "util/YskUtil.h"

namespace {

// nFrameBytes counts the whole frame, including the leading length word. The result must equal
// what BuildFrame computes while the two words are still 0.
DWORD FrameCrc(const BYTE* pFrame, DWORD nFrameBytes) {
    // The CRC covers the frame with its flag and CRC words taken as 0.
    static const BYTE kZeros[8] = {};
    // The envelope starts at byte 4 and the flag and CRC are its third and fourth words, so they
    // lie at bytes 12 to 19. The eight zeros stand in for them, and the received frame need not be
    // modified.
    DWORD dwCrc = CCrc32::Extend(0, pFrame, YSK_FRAME_OFS_CRC_FLAG);
    dwCrc = CCrc32::Extend(dwCrc, kZeros, sizeof(kZeros));
    return CCrc32::Extend(dwCrc, pFrame + YSK_FRAME_OFS_CRC + 4, nFrameBytes - (YSK_FRAME_OFS_CRC + 4));
}

// Six words, 24 bytes, at the head of an assembled buffer. AddPiece writes them and DecodeMessage
// reads them back through ReadConnInfo, so both functions must keep the same order.
void WriteConnInfo(BYTE* p, const YskConnInfo& info) {
    MJ_WriteU32(p, info.dwSocket);
    MJ_WriteU32(p + 4, info.dwMsgSeq);
    MJ_WriteU32(p + 8, info.dwNeedReply);
    MJ_WriteU32(p + 12, info.dwTag);
    MJ_WriteU32(p + 16, info.dwReserved[0]);
    MJ_WriteU32(p + 20, info.dwReserved[1]);
}

void ReadConnInfo(const BYTE* p, YskConnInfo& info) {
    info.dwSocket = MJ_ReadU32(p);
    info.dwMsgSeq = MJ_ReadU32(p + 4);
    info.dwNeedReply = MJ_ReadU32(p + 8);
    info.dwTag = MJ_ReadU32(p + 12);
    info.dwReserved[0] = MJ_ReadU32(p + 16);
    info.dwReserved[1] = MJ_ReadU32(p + 20);
}

// A limit of 0 means the largest piece, and a larger limit is lowered to it.
DWORD EffectiveLimit(DWORD nPieceLimit) {
    return nPieceLimit == 0 || nPieceLimit > YSK_MAX_PIECE ? YSK_MAX_PIECE : nPieceLimit;
}

}  // namespace

// The greeting is a length word and the text, with no envelope or CRC. A NUL is sent only if
// nLength counts it: a length of 6 appends 10 bytes.
BOOL BuildGreeting(const char* pszText, DWORD nLength, CByteBuffer& out) {
    if (pszText == nullptr || nLength == 0 || nLength > YSK_MAX_PIECE) {
        return FALSE;
    }
    BYTE* p = out.AppendSpace(4 + nLength);
    if (p == nullptr) {
        return FALSE;
    }
    MJ_WriteU32(p, nLength);
    std::memcpy(p + 4, pszText, nLength);
    return TRUE;
}

void WriteEnvelope(BYTE* p, const YskPieceEnvelope& env) {
    const DWORD words[13] = {env.dwType,      env.dwPieceSeq,  env.dwCrcFlag,   env.dwCrc,
                             env.dwReserved1, env.dwReserved2, env.dwMsgSeq,    env.dwPieceIndex,
                             env.dwLastPiece, env.dwReserved3, env.dwNeedReply, env.dwReserved4,
                             env.dwReserved5};
    // The array order is the wire order: 13 words, 52 bytes. ReadEnvelope lists the same fields in
    // the same order, and a change to one needs the same change in the other.
    for (int i = 0; i < 13; ++i) {
        MJ_WriteU32(p + 4 * i, words[i]);
    }
}

void ReadEnvelope(const BYTE* p, YskPieceEnvelope& env) {
    DWORD* const fields[13] = {&env.dwType,      &env.dwPieceSeq,  &env.dwCrcFlag,   &env.dwCrc,
                               &env.dwReserved1, &env.dwReserved2, &env.dwMsgSeq,    &env.dwPieceIndex,
                               &env.dwLastPiece, &env.dwReserved3, &env.dwNeedReply, &env.dwReserved4,
                               &env.dwReserved5};
    for (int i = 0; i < 13; ++i) {
        *fields[i] = MJ_ReadU32(p + 4 * i);
    }
}

// The body must come from new BYTE[], as DecodeMessage allocates it; a message that merely borrows
// its body must not be passed here. Clearing the pointer makes a second call harmless.
void FreeMessageBody(YskMessage* pMsg) {
    if (pMsg == nullptr) {
        return;
    }
    delete[] pMsg->pBody;
    pMsg->pBody = nullptr;
    pMsg->nBodyLength = 0;
}

// Appends one frame behind whatever out already holds: length word, envelope, piece length, piece.
// The first length leaves out its own four bytes, so the frame takes that value plus 4.
BOOL BuildFrame(const BYTE* pPiece, DWORD nPiece, const YskPieceEnvelope& env, BOOL bCrc, CByteBuffer& out) {
    if (pPiece == nullptr || nPiece == 0 || nPiece > YSK_MAX_PIECE) {
        return FALSE;
    }
    BYTE* p = out.AppendSpace(YSK_FRAME_HEADER_SIZE + nPiece);
    if (p == nullptr) {
        return FALSE;
    }
    YskPieceEnvelope e = env;
    // The caller's flag and CRC are ignored; bCrc alone decides what is sent.
    e.dwCrcFlag = 0;
    e.dwCrc = 0;
    MJ_WriteU32(p, nPiece + YSK_FRAME_OVERHEAD);
    WriteEnvelope(p + 4, e);
    MJ_WriteU32(p + 4 + YSK_ENVELOPE_SIZE, nPiece);
    std::memcpy(p + YSK_FRAME_HEADER_SIZE, pPiece, nPiece);
    // The CRC is taken while both words are still 0 and only then written in. Setting the flag
    // first would change the sum, and FrameCrc on the receiving side would not match.
    if (bCrc) {
        DWORD dwCrc = CCrc32::Compute(p, YSK_FRAME_HEADER_SIZE + nPiece);
        MJ_WriteU32(p + YSK_FRAME_OFS_CRC_FLAG, 1);
        MJ_WriteU32(p + YSK_FRAME_OFS_CRC, dwCrc);
    }
    return TRUE;
}

// The checks run from the outside in: each length is tested before anything is read or computed by
// it. nAvailable may exceed the frame, since further bytes can follow.
BOOL CheckFrame(const BYTE* pFrame, DWORD nAvailable, DWORD nPieceLimit) {
    if (pFrame == nullptr || nAvailable < 4) {
        return FALSE;
    }
    DWORD nLen = MJ_ReadU32(pFrame);
    if (nLen < YSK_MIN_FRAME_LENGTH || nLen > EffectiveLimit(nPieceLimit) + YSK_FRAME_OVERHEAD) {
        WriteLog("frame length error! len = %lu", UL(nLen));
        return FALSE;
    }
    // Subtracting from nAvailable, known to be at least 4, avoids an addition to the received
    // length.
    if (nAvailable - 4 < nLen) {
        WriteLog("frame incomplete! len = %lu", UL(nLen));
        return FALSE;
    }
    // The piece length is sent twice, directly and within the frame length, and the two must
    // agree.
    DWORD nPiece = MJ_ReadU32(pFrame + 4 + YSK_ENVELOPE_SIZE);
    if (nPiece != nLen - YSK_FRAME_OVERHEAD) {
        WriteLog("frame piece length error! len = %lu piece = %lu", UL(nLen), UL(nPiece));
        return FALSE;
    }
    // The CRC is optional per frame: with a flag of 0, as BuildFrame leaves it without bCrc, the
    // CRC word is not looked at.
    if (MJ_ReadU32(pFrame + YSK_FRAME_OFS_CRC_FLAG) != 0) {
        DWORD dwWant = MJ_ReadU32(pFrame + YSK_FRAME_OFS_CRC);
        if (FrameCrc(pFrame, nLen + 4) != dwWant) {
            WriteLog("frame crc error! len = %lu", UL(nLen));
            return FALSE;
        }
    }
    return TRUE;
}

// On failure the outputs stay untouched. *ppPiece points into pFrame and is valid only as long as
// those bytes are.
BOOL ParseFrame(const BYTE* pFrame, DWORD nAvailable, DWORD nPieceLimit, YskPieceEnvelope& env,
                const BYTE** ppPiece, DWORD* pnPiece) {
    if (!CheckFrame(pFrame, nAvailable, nPieceLimit)) {
        return FALSE;
    }
    ReadEnvelope(pFrame + 4, env);
    if (ppPiece != nullptr) {
        *ppPiece = pFrame + YSK_FRAME_HEADER_SIZE;
    }
    if (pnPiece != nullptr) {
        *pnPiece = MJ_ReadU32(pFrame) - YSK_FRAME_OVERHEAD;
    }
    return TRUE;
}

// Walks a list of [length][bytes] entries; *pnOffset starts at 0 and carries the position between
// calls. Pieces of 1000 and 200 bytes make a list of 1208: the first call moves to 1004 with 204
// bytes left, the second to 1208 and sets *pbLast. Fewer than five bytes left also counts as the
// end, because another piece needs a length word and at least one byte.
BOOL NextPiece(const CByteBuffer& pieces, DWORD* pnOffset, const BYTE** ppPiece, DWORD* pnPiece,
               BOOL* pbLast) {
    DWORD nTotal = pieces.GetLength();
    DWORD nOffset = *pnOffset;
    if (nOffset > nTotal || nTotal - nOffset < 4) {
        return FALSE;
    }
    DWORD nPiece = MJ_ReadU32(pieces.At(nOffset));
    if (nPiece > nTotal - nOffset - 4) {
        return FALSE;
    }
    *ppPiece = pieces.At(nOffset + 4);
    *pnPiece = nPiece;
    *pnOffset = nOffset + 4 + nPiece;
    *pbLast = nTotal - *pnOffset < 5 ? TRUE : FALSE;
    return TRUE;
}

// Lays out the six header words, the body length and the body in a private buffer, encodes that in
// place, then cuts it into pieces. The caller's body is only read and stays the caller's.
BOOL EncodeMessage(const YskMessage& msg, const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags,
                   DWORD dwZlibFlags, DWORD nPieceLimit, CByteBuffer& pieces) {
    if (msg.nBodyLength < 0 || (msg.nBodyLength > 0 && msg.pBody == nullptr)) {
        return FALSE;
    }
    DWORD nBody = static_cast<DWORD>(msg.nBodyLength);
    CByteBuffer plain;
    BYTE* p = plain.AppendSpace(YSK_MESSAGE_HEADER_SIZE + 4 + nBody);
    if (p == nullptr) {
        return FALSE;
    }
    MJ_WriteU32(p, msg.header.dwWord0);
    MJ_WriteU32(p + 4, msg.header.dwCode);
    for (int i = 0; i < 4; ++i) {
        MJ_WriteU32(p + 8 + 4 * i, msg.header.dwWords[i]);
    }
    // The decoded buffer may be longer than the message, so this word, not the buffer's size,
    // tells DecodeMessage where the body ends.
    MJ_WriteU32(p + YSK_MESSAGE_HEADER_SIZE, nBody);
    if (nBody != 0) {
        std::memcpy(p + YSK_MESSAGE_HEADER_SIZE + 4, msg.pBody, nBody);
    }
    CPacketCodec codec(pKey, nKeyBits, dwCipherFlags, dwZlibFlags);
    if (!codec.Transform(plain, YSK_MODE_ENCODE)) {
        return FALSE;
    }
    return SplitPieces(plain, pieces, nPieceLimit) > 0 ? TRUE : FALSE;
}

// An empty piece list fails on the first NextPiece. When a later piece fails, out keeps the frames
// already appended and *pdwPieceSeq stays advanced, so a caller must not send out after FALSE.
BOOL BuildMessageFrames(const CByteBuffer& pieces, DWORD dwType, DWORD dwMsgSeq, DWORD* pdwPieceSeq,
                        BOOL bNeedReply, BOOL bCrc, CByteBuffer& out) {
    if (pdwPieceSeq == nullptr) {
        return FALSE;
    }
    DWORD nOffset = 0;
    DWORD nIndex = 0;
    const BYTE* pPiece = nullptr;
    DWORD nPiece = 0;
    BOOL bLast = FALSE;
    while (!bLast) {
        if (!NextPiece(pieces, &nOffset, &pPiece, &nPiece, &bLast)) {
            return FALSE;
        }
        YskPieceEnvelope env = {};
        env.dwType = dwType;
        // The piece sequence runs on across messages, while the index restarts at 1 for each. With
        // *pdwPieceSeq at 7, a message of two pieces gets sequences 8 and 9 with indexes 1 and 2,
        // and only the second is marked last.
        env.dwPieceSeq = ++*pdwPieceSeq;
        env.dwMsgSeq = dwMsgSeq;
        env.dwPieceIndex = ++nIndex;
        env.dwLastPiece = bLast ? 1 : 0;
        env.dwNeedReply = bNeedReply ? 1 : 0;
        if (!BuildFrame(pPiece, nPiece, env, bCrc, out)) {
            return FALSE;
        }
    }
    return TRUE;
}

// Takes a buffer finished by CYskAssembler: connection info, then the piece list. The pieces are
// joined before decoding because EncodeMessage encoded the message as a whole. On success the
// caller owns msg.pBody and releases it with FreeMessageBody; an earlier body in msg is
// overwritten, not freed.
BOOL DecodeMessage(const BYTE* pData, DWORD nLength, YskConnInfo& info, YskMessage& msg, const BYTE* pKey,
                   DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags, DWORD nPieceLimit) {
    if (pData == nullptr || nLength < YSK_CONN_INFO_SIZE) {
        WriteLog("message dropped: no connection info, len = %lu", UL(nLength));
        return FALSE;
    }
    YskConnInfo tmpInfo;
    // Read into a temporary, so info and msg change only once the whole message has passed.
    ReadConnInfo(pData, tmpInfo);
    CByteBuffer list;
    CByteBuffer joined;
    if (nLength > YSK_CONN_INFO_SIZE &&
        list.Append(pData + YSK_CONN_INFO_SIZE, nLength - YSK_CONN_INFO_SIZE) == 0) {
        WriteLog("message dropped: no memory, len = %lu", UL(nLength));
        return FALSE;
    }
    if (SplitPackets(list, joined, EffectiveLimit(nPieceLimit)) == 0) {
        WriteLog("message dropped: bad piece list, msg = %lu", UL(tmpInfo.dwMsgSeq));
        return FALSE;
    }
    CPacketCodec codec(pKey, nKeyBits, dwCipherFlags, dwZlibFlags);
    if (!codec.Transform(joined, YSK_MODE_DECODE)) {
        WriteLog("message dropped: decode failed, msg = %lu", UL(tmpInfo.dwMsgSeq));
        return FALSE;
    }
    DWORD nPlain = joined.GetLength();
    if (nPlain < YSK_MESSAGE_HEADER_SIZE + 4) {
        WriteLog("message dropped: short message, len = %lu", UL(nPlain));
        return FALSE;
    }
    const BYTE* p = joined.GetData();
    LONG nBody = static_cast<LONG>(MJ_ReadU32(p + YSK_MESSAGE_HEADER_SIZE));
    // A length word of 0x80000000 or more turns negative and is refused. The subtraction cannot
    // wrap, as the header and this word were found present above.
    if (nBody < 0 || static_cast<DWORD>(nBody) > nPlain - YSK_MESSAGE_HEADER_SIZE - 4) {
        WriteLog("message dropped: body length error! len = %ld", static_cast<long>(nBody));
        return FALSE;
    }
    BYTE* pBody = nullptr;
    if (nBody > 0) {
        // The allocation is the last step that can fail, so no later return has to release it.
        pBody = new (std::nothrow) BYTE[static_cast<DWORD>(nBody)];
        if (pBody == nullptr) {
            WriteLog("message dropped: no memory, len = %ld", static_cast<long>(nBody));
            return FALSE;
        }
        std::memcpy(pBody, p + YSK_MESSAGE_HEADER_SIZE + 4, static_cast<DWORD>(nBody));
    }
    info = tmpInfo;
    msg.header.dwWord0 = MJ_ReadU32(p);
    msg.header.dwCode = MJ_ReadU32(p + 4);
    for (int i = 0; i < 4; ++i) {
        msg.header.dwWords[i] = MJ_ReadU32(p + 8 + 4 * i);
    }
    msg.nBodyLength = nBody;
    msg.pBody = pBody;
    return TRUE;
}

// ---------------------------------------------------------------- reassembly

CYskAssembler::CYskAssembler(DWORD nPieceLimit) : m_nPieceLimit(EffectiveLimit(nPieceLimit)) {}

// The two values are copied into the info at the head of each message or reply when its first
// piece arrives; a change in between does not reach one already begun.
void CYskAssembler::SetConnection(DWORD dwSocket, DWORD dwTag) {
    m_dwSocket = dwSocket;
    m_dwTag = dwTag;
}

// To be called before the reply can arrive, since TakeReplyPiece rejects replies while the awaited
// sequence is 0. It also drops the pieces of an earlier reply.
void CYskAssembler::SetAwaitedReply(DWORD dwSeq) {
    CCsGuard guard(m_csReply);
    m_dwReplySeq = dwSeq;
    m_dwReplyIndex = 0;
    m_reply.Clear();
}

void CYskAssembler::GetAwaitedReply(DWORD* pdwSeq, DWORD* pdwLast) {
    CCsGuard guard(m_csReply);
    if (pdwSeq != nullptr) {
        *pdwSeq = m_dwReplySeq;
    }
    if (pdwLast != nullptr) {
        *pdwLast = m_dwReplyIndex;
    }
}

// Clears only if dwSeq is still the awaited one, so a request that ends late cannot cancel the
// wait of a newer one. 0 means that nothing is awaited and therefore never matches.
BOOL CYskAssembler::ClearAwaitedReplyIf(DWORD dwSeq) {
    CCsGuard guard(m_csReply);
    if (dwSeq == 0 || m_dwReplySeq != dwSeq) {
        return FALSE;
    }
    m_dwReplySeq = 0;
    m_dwReplyIndex = 0;
    m_reply.Clear();
    return TRUE;
}

int CYskAssembler::TakeFrame(const BYTE* pFrame, DWORD nAvailable, CByteBuffer& done) {
    YskPieceEnvelope env;
    const BYTE* pPiece = nullptr;
    DWORD nPiece = 0;
    if (!ParseFrame(pFrame, nAvailable, m_nPieceLimit, env, &pPiece, &nPiece)) {
        return YSK_PIECE_REJECTED;  // logged by the check
    }
    return TakePiece(env, pPiece, nPiece, done);
}

// Sequences and indexes start at 1 because the assembler uses 0 for "none"; a piece carrying 0
// would look like the idle state.
int CYskAssembler::TakePiece(const YskPieceEnvelope& env, const BYTE* pPiece, DWORD nPiece,
                             CByteBuffer& done) {
    if (env.dwMsgSeq < 1 || env.dwPieceIndex < 1) {
        WriteLog("piece rejected! type = %lu msg = %lu index = %lu", UL(env.dwType), UL(env.dwMsgSeq),
                 UL(env.dwPieceIndex));
        return YSK_PIECE_REJECTED;
    }
    if (env.dwType == YSK_PIECE_MESSAGE) {
        return TakeMessagePiece(env, pPiece, nPiece, done);
    }
    if (env.dwType == YSK_PIECE_REPLY) {
        return TakeReplyPiece(env, pPiece, nPiece, done);
    }
    WriteLog("piece rejected! type = %lu", UL(env.dwType));
    return YSK_PIECE_REJECTED;
}

namespace {

// Adds [u32 P][P bytes]; the first piece starts the buffer with the info.
BOOL AddPiece(CByteBuffer& buffer, BOOL bFirst, const YskConnInfo& info, const BYTE* pPiece, DWORD nPiece) {
    if (bFirst) {
        // Whatever an unfinished predecessor left in the buffer is discarded here, which is why
        // some reject paths need not clear it.
        buffer.Clear();
        BYTE* p = buffer.AppendSpace(YSK_CONN_INFO_SIZE);
        if (p == nullptr) {
            return FALSE;
        }
        WriteConnInfo(p, info);
    }
    if (buffer.GetLength() > YSK_MAX_ASSEMBLY - 4 - nPiece) {
        WriteLog("message too large! len = %lu", UL(buffer.GetLength()));
        return FALSE;
    }
    // A long message would otherwise move its bytes once per kilobyte.
    DWORD nNeed = buffer.GetLength() + 4 + nPiece;
    // The buffer at least doubles when it must grow. From 3000 bytes a 1000-byte piece needs 4004
    // and asks for 6000; from the 24 bytes of info it needs 1028, which is more than 48, and asks
    // for 1028. Doubling stops at YSK_MAX_ASSEMBLY. A failed growth shows in AppendSpace below.
    if (nNeed > buffer.GetCapacity()) {
        DWORD nDouble = buffer.GetLength() < YSK_MAX_ASSEMBLY / 2 ? buffer.GetLength() * 2 : YSK_MAX_ASSEMBLY;
        buffer.EnsureCapacity(nDouble > nNeed ? nDouble : nNeed);
    }
    BYTE* p = buffer.AppendSpace(4 + nPiece);
    if (p == nullptr || (nPiece != 0 && pPiece == nullptr)) {
        return FALSE;
    }
    MJ_WriteU32(p, nPiece);
    if (nPiece != 0) {
        std::memcpy(p + 4, pPiece, nPiece);
    }
    return TRUE;
}

}  // namespace

// Back to idle, where only a piece with index 1 can start a message.
void CYskAssembler::AbandonMessage() {
    m_dwMsgSeq = 0;
    m_dwMsgIndex = 0;
    m_message.Clear();
}

// Pieces must arrive strictly in order. While message 5 stands at index 2 only 5/3 is taken; 6/1
// abandons message 5 and is itself dropped, and 6/2 is then ignored because it cannot start a
// message. This state has no lock, so calls must not overlap.
int CYskAssembler::TakeMessagePiece(const YskPieceEnvelope& env, const BYTE* pPiece, DWORD nPiece,
                                    CByteBuffer& done) {
    const DWORD dwSeq = env.dwMsgSeq;
    const DWORD dwIndex = env.dwPieceIndex;
    if (m_dwMsgSeq == 0) {
        if (dwIndex != 1) {
            WriteLog("piece ignored! msg = %lu index = %lu", UL(dwSeq), UL(dwIndex));
            return YSK_PIECE_IGNORED;
        }
    } else if (dwSeq != m_dwMsgSeq || dwIndex != m_dwMsgIndex + 1) {
        // The peer's rule: even the first piece of a new message is dropped here.
        WriteLog("message abandoned! msg = %lu at %lu, piece msg = %lu index = %lu", UL(m_dwMsgSeq),
                 UL(m_dwMsgIndex), UL(dwSeq), UL(dwIndex));
        AbandonMessage();
        return YSK_PIECE_IGNORED;
    }
    YskConnInfo info = {m_dwSocket, dwSeq, env.dwNeedReply, m_dwTag, {0, 0}};
    if (!AddPiece(m_message, dwIndex == 1, info, pPiece, nPiece)) {
        AbandonMessage();
        WriteLog("piece rejected! msg = %lu index = %lu len = %lu", UL(dwSeq), UL(dwIndex), UL(nPiece));
        return YSK_PIECE_REJECTED;
    }
    // The position advances only after the piece is stored, so the counters always match the
    // buffer.
    m_dwMsgSeq = dwSeq;
    m_dwMsgIndex = dwIndex;
    if (env.dwLastPiece == 0) {
        return YSK_PIECE_TAKEN;
    }
    // The finished bytes move to done by a swap, and AbandonMessage then clears what done held
    // before.
    done.Swap(m_message);
    AbandonMessage();
    return YSK_PIECE_MESSAGE_DONE;
}

// Holds the lock throughout, because requests set and clear the awaited sequence through the same
// members. Unlike a message, a reply survives late and repeated pieces; only a gap, a sequence
// ahead of the awaited one or a failed store ends it.
int CYskAssembler::TakeReplyPiece(const YskPieceEnvelope& env, const BYTE* pPiece, DWORD nPiece,
                                  CByteBuffer& done) {
    CCsGuard guard(m_csReply);
    const DWORD dwSeq = env.dwMsgSeq;
    const DWORD dwIndex = env.dwPieceIndex;
    if (m_dwReplySeq == 0) {
        WriteLog("reply rejected! no request waits, msg = %lu index = %lu", UL(dwSeq), UL(dwIndex));
        return YSK_PIECE_REJECTED;
    }
    // A smaller sequence belongs to an earlier request, for example one that timed out, so the
    // current wait goes on.
    if (dwSeq < m_dwReplySeq) {
        WriteLog("reply ignored! late msg = %lu, awaited = %lu", UL(dwSeq), UL(m_dwReplySeq));
        return YSK_PIECE_IGNORED;
    }
    if (dwSeq > m_dwReplySeq) {
        WriteLog("reply rejected! msg = %lu ahead of awaited = %lu", UL(dwSeq), UL(m_dwReplySeq));
        // With the sequence at 0 further pieces are rejected until SetAwaitedReply names a new
        // request.
        m_dwReplySeq = 0;
        return YSK_PIECE_REJECTED;
    }
    // After index 2, a piece 1 or 2 is a repeat and is skipped, 3 is taken, and 4 means that 3 was
    // lost, which ends the reply.
    if (dwIndex <= m_dwReplyIndex) {
        WriteLog("reply ignored! msg = %lu index = %lu again", UL(dwSeq), UL(dwIndex));
        return YSK_PIECE_IGNORED;
    }
    if (dwIndex > m_dwReplyIndex + 1) {
        WriteLog("reply rejected! msg = %lu gap at index = %lu after %lu", UL(dwSeq), UL(dwIndex),
                 UL(m_dwReplyIndex));
        m_dwReplySeq = 0;
        return YSK_PIECE_REJECTED;
    }
    YskConnInfo info = {m_dwSocket, dwSeq, env.dwNeedReply, m_dwTag, {0, 0}};
    if (!AddPiece(m_reply, dwIndex == 1, info, pPiece, nPiece)) {
        // Nothing more of this reply can be taken: the request times out.
        m_dwReplySeq = 0;
        m_reply.Clear();
        WriteLog("reply rejected! msg = %lu index = %lu len = %lu", UL(dwSeq), UL(dwIndex), UL(nPiece));
        return YSK_PIECE_REJECTED;
    }
    m_dwReplyIndex = dwIndex;
    if (env.dwLastPiece == 0) {
        return YSK_PIECE_TAKEN;
    }
    // The awaited sequence and index stay set after completion, so repeated pieces of this reply
    // are ignored rather than rejected. ClearAwaitedReplyIf or the next SetAwaitedReply resets
    // them.
    done.Swap(m_reply);
    m_reply.Clear();
    return YSK_PIECE_REPLY_DONE;
}
