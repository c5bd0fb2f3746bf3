// The byte stream between client and game server: frames carrying pieces of
// encoded messages, each piece in an envelope with a CRC-32, and the rules
// by which a receiver puts the pieces of messages and replies together.
#pragma once

#include "net/ByteBuffer.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

constexpr DWORD YSK_PIECE_MESSAGE = 1;
constexpr DWORD YSK_PIECE_REPLY = 2;

// Frame: [u32 L][52-byte envelope][u32 piece length P][P bytes], L = P + 56.
constexpr DWORD YSK_ENVELOPE_SIZE = 52;
constexpr DWORD YSK_FRAME_HEADER_SIZE = 60;
constexpr DWORD YSK_FRAME_OVERHEAD = 56;  // L minus P
constexpr DWORD YSK_MIN_FRAME_LENGTH = YSK_FRAME_OVERHEAD + 1;
constexpr DWORD YSK_MAX_FRAME_LENGTH = YSK_FRAME_OVERHEAD + YSK_MAX_PIECE;

// A decoded message may be at most this big; an assembly that grows past
// it (room left for zlib's worst case, headers and padding) is given up.
constexpr DWORD YSK_MAX_MESSAGE = 16u << 20;
constexpr DWORD YSK_MAX_ASSEMBLY = YSK_MAX_MESSAGE + (1u << 20);

struct YskPieceEnvelope {
    DWORD dwType;      // YSK_PIECE_MESSAGE or YSK_PIECE_REPLY
    DWORD dwPieceSeq;  // every piece sent on the connection, from 1
    DWORD dwCrcFlag;   // 1 when dwCrc holds the frame's CRC-32
    DWORD dwCrc;       // over the whole frame with this word and the flag at 0
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwMsgSeq;      // every message sent, from 1; a reply carries the request's
    DWORD dwPieceIndex;  // within the message, from 1
    DWORD dwLastPiece;
    DWORD dwReserved3;
    DWORD dwNeedReply;
    DWORD dwReserved4;
    DWORD dwReserved5;
};
static_assert(sizeof(YskPieceEnvelope) == YSK_ENVELOPE_SIZE, "envelope is 13 words on the wire");

// Offsets of the envelope's words within a frame.
constexpr DWORD YSK_FRAME_OFS_CRC_FLAG = 12;
constexpr DWORD YSK_FRAME_OFS_CRC = 16;

struct YskMessageHeader {
    DWORD dwWord0;
    DWORD dwCode;  // request, notification or result code
    DWORD dwWords[4];
};
static_assert(sizeof(YskMessageHeader) == 24, "message header is six words on the wire");
constexpr DWORD YSK_MESSAGE_HEADER_SIZE = 24;

// A message in memory; the body is a heap block (nullptr for length 0).
struct YskMessage {
    YskMessageHeader header;
    LONG nBodyLength;
    BYTE* pBody;
};

// Who a message came from; also the first 24 bytes of an assembly buffer.
struct YskConnInfo {
    DWORD dwSocket;
    DWORD dwMsgSeq;
    DWORD dwNeedReply;
    DWORD dwTag;
    DWORD dwReserved[2];
};
static_assert(sizeof(YskConnInfo) == 24, "connection info is six words");
constexpr DWORD YSK_CONN_INFO_SIZE = 24;

// The connecting side's first bytes: [u32 n][n bytes], the text with its NUL.
BOOL BuildGreeting(const char* pszText, DWORD nLength, CByteBuffer& out);

void WriteEnvelope(BYTE* p, const YskPieceEnvelope& env);
void ReadEnvelope(const BYTE* p, YskPieceEnvelope& env);

// Frees the body and clears pointer and length.
void FreeMessageBody(YskMessage* pMsg);

// Appends one frame to out. The piece must hold 1 to 4000 bytes. With bCrc the
// CRC flag and CRC words are filled in, else both are 0.
BOOL BuildFrame(const BYTE* pPiece, DWORD nPiece, const YskPieceEnvelope& env, BOOL bCrc, CByteBuffer& out);

// Checks a whole frame starting at its length word: bounds of L against the
// piece limit, the piece length word, the bytes present, and the CRC when its
// flag is set. The frame is not changed.
BOOL CheckFrame(const BYTE* pFrame, DWORD nAvailable, DWORD nPieceLimit);
// CheckFrame, then the envelope and the piece.
BOOL ParseFrame(const BYTE* pFrame, DWORD nAvailable, DWORD nPieceLimit, YskPieceEnvelope& env,
                const BYTE** ppPiece, DWORD* pnPiece);

// Walks a piece list: the piece at *pnOffset, advancing it. *pbLast is set
// when fewer than 5 bytes of the list remain behind the piece. FALSE at the
// end of the list or when a record runs past it.
BOOL NextPiece(const CByteBuffer& pieces, DWORD* pnOffset, const BYTE** ppPiece, DWORD* pnPiece,
               BOOL* pbLast);

// [header][body length][body] through the codec, cut into a piece list.
BOOL EncodeMessage(const YskMessage& msg, const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags,
                   DWORD dwZlibFlags, DWORD nPieceLimit, CByteBuffer& pieces);

// Appends the frames of one encoded message to out: type dwType, message
// number dwMsgSeq, piece numbers taken from *pdwPieceSeq (raised per piece).
BOOL BuildMessageFrames(const CByteBuffer& pieces, DWORD dwType, DWORD dwMsgSeq, DWORD* pdwPieceSeq,
                        BOOL bNeedReply, BOOL bCrc, CByteBuffer& out);

// An assembled message or reply ([YskConnInfo][piece list]) back to a
// message: joined, decoded by the flags in its headers with the key, and its
// body copied to a new heap block. FALSE (logged, nothing allocated) on any
// broken rule. The cipher and zlib flags are the connection's; decoding
// follows the headers.
BOOL DecodeMessage(const BYTE* pData, DWORD nLength, YskConnInfo& info, YskMessage& msg, const BYTE* pKey,
                   DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags, DWORD nPieceLimit);

enum YskPieceResult {
    YSK_PIECE_REJECTED = -1,  // breaks a rule: the connection reports an error
    YSK_PIECE_IGNORED = 0,    // dropped by the rules (late, stray, abandoned)
    YSK_PIECE_TAKEN = 1,
    YSK_PIECE_MESSAGE_DONE = 2,  // the assembled message was handed out
    YSK_PIECE_REPLY_DONE = 3,    // the assembled reply was handed out
};

// Reassembly state of one connection record: one message and one reply under
// assembly. The reply side may be set from another thread (the one waiting
// for the reply), so it is guarded by its own lock.
class CYskAssembler {
public:
    explicit CYskAssembler(DWORD nPieceLimit = YSK_MAX_PIECE);
    CYskAssembler(const CYskAssembler&) = delete;
    CYskAssembler& operator=(const CYskAssembler&) = delete;

    // Socket handle and connection tag written into each assembled message.
    void SetConnection(DWORD dwSocket, DWORD dwTag);

    // 0 when no reply is awaited. Clears the reply buffer and its last index.
    void SetAwaitedReply(DWORD dwSeq);
    void GetAwaitedReply(DWORD* pdwSeq, DWORD* pdwLast);
    // Clears the awaited number only when it is still dwSeq (a finished
    // reply must not cancel a newer request's wait); TRUE when it was.
    BOOL ClearAwaitedReplyIf(DWORD dwSeq);

    // A whole frame from its length word (the receive loop has already read L
    // and has L + 4 bytes). A finished message or reply is moved into done
    // ([YskConnInfo][piece list], for DecodeMessage).
    int TakeFrame(const BYTE* pFrame, DWORD nAvailable, CByteBuffer& done);
    int TakePiece(const YskPieceEnvelope& env, const BYTE* pPiece, DWORD nPiece, CByteBuffer& done);

    DWORD GetMessageSeq() const { return m_dwMsgSeq; }
    DWORD GetMessageIndex() const { return m_dwMsgIndex; }

private:
    int TakeMessagePiece(const YskPieceEnvelope& env, const BYTE* pPiece, DWORD nPiece, CByteBuffer& done);
    int TakeReplyPiece(const YskPieceEnvelope& env, const BYTE* pPiece, DWORD nPiece, CByteBuffer& done);
    void AbandonMessage();

    DWORD m_nPieceLimit;
    DWORD m_dwSocket = 0;
    DWORD m_dwTag = 0;

    DWORD m_dwMsgSeq = 0;    // message under assembly, 0 when none
    DWORD m_dwMsgIndex = 0;  // last piece index taken
    CByteBuffer m_message;

    CCriticalSection m_csReply;
    DWORD m_dwReplySeq = 0;  // awaited reply, 0 when none
    DWORD m_dwReplyIndex = 0;
    CByteBuffer m_reply;
};
