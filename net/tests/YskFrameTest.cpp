/*
 * Checks the way of a message over the wire in both directions: it is encoded, split into pieces,
 * wrapped into frames, put together again by CYskAssembler and decoded. The early tests pin the
 * frame bytes and the faults CheckFrame reports, the middle ones feed the assembler hand-made
 * frames through Feed, and MessagesSurviveTheWholeWay runs the full path. The assembler keeps the
 * open message apart from the awaited reply, and a reply is taken only after SetAwaitedReply has
 * named its number. Many drops are checked by their log line, so the wording of those lines is
 * fixed here too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/PacketCodec.h"
#include "net/YskFrame.h"
#include "net/tests/NetTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace nettest;

namespace {

const BYTE kFrameKey[16] = {0x5A, 0x01, 0x7C, 0x33, 0x90, 0x4E, 0xE2, 0x18,
                            0x6B, 0xC4, 0x0D, 0xF7, 0x29, 0xA3, 0x55, 0x8E};

// Builds one frame by hand for tests that need odd numbers in it. The piece sequence is 1 in each
// frame, so the assembler tests rest on message number and piece index alone.
std::vector<BYTE> Frame(DWORD type, DWORD msgSeq, DWORD index, bool last, const std::vector<BYTE>& piece,
                        bool crc = true, DWORD needReply = 0) {
    YskPieceEnvelope env = {};
    env.dwType = type;
    env.dwPieceSeq = 1;
    env.dwMsgSeq = msgSeq;
    env.dwPieceIndex = index;
    env.dwLastPiece = last ? 1 : 0;
    env.dwNeedReply = needReply;
    CByteBuffer out;
    EXPECT_TRUE(BuildFrame(piece.data(), static_cast<DWORD>(piece.size()), env, crc ? TRUE : FALSE, out));
    return Bytes(out);
}

// Bytes 12 to 19 are the CRC flag and the CRC itself. Both count as zero in the sum, which covers
// the rest of the frame including the length word. f is a copy, so the caller's frame keeps its
// CRC.
DWORD CrcOfFrameWithWordsZeroed(std::vector<BYTE> f) {
    std::memset(&f[12], 0, 8);
    return CCrc32::Compute(f.data(), f.size());
}

TEST(YskFrame, Layout) {
    std::vector<BYTE> piece = {'a', 'b', 'c'};
    // The third value is the CRC flag. It is 0 here, yet the frame must carry 1 when BuildFrame is
    // asked for a CRC, so the flag comes from the argument and not from the envelope.
    YskPieceEnvelope env = {1, 7, 0, 0, 0, 0, 3, 2, 1, 0, 1, 0, 0};
    for (bool crc : {true, false}) {
        SCOPED_TRACE(crc);
        CByteBuffer out;
        ASSERT_TRUE(BuildFrame(piece.data(), 3, env, crc ? TRUE : FALSE, out));
        std::vector<BYTE> f = Bytes(out);
        // Fifteen words make 60 bytes, plus 3 of piece. The first word says 59, since the length
        // doesn't count itself.
        ASSERT_EQ(f.size(), 63u);
        std::vector<DWORD> words;
        for (int i = 0; i < 15; ++i) words.push_back(MJ_ReadU32(&f[4 * i]));
        DWORD crcWord = crc ? CrcOfFrameWithWordsZeroed(f) : 0;
        EXPECT_EQ(words,
                  (std::vector<DWORD>{59, 1, 7, crc ? 1u : 0u, crcWord, 0, 0, 3, 2, 1, 0, 1, 0, 0, 3}));
        EXPECT_EQ(std::vector<BYTE>(f.begin() + 60, f.end()), piece);
    }
    CByteBuffer out;
    EXPECT_FALSE(BuildFrame(piece.data(), 0, env, TRUE, out));
    std::vector<BYTE> big(4001);
    EXPECT_FALSE(BuildFrame(big.data(), 4001, env, TRUE, out));
    EXPECT_EQ(out.GetLength(), 0u);
}

TEST(YskFrame, GreetingIsTheTextWithItsNulBehindALength) {
    CByteBuffer out;
    const char text[] = "TEST-GREETING-000001";
    ASSERT_TRUE(BuildGreeting(text, sizeof(text), out));
    // 20 characters and the NUL give 21; the length word itself isn't counted.
    std::vector<BYTE> want = {21, 0, 0, 0};
    want.insert(want.end(), text, text + sizeof(text));
    EXPECT_EQ(Bytes(out), want);
    EXPECT_EQ(want.back(), 0);
    EXPECT_FALSE(BuildGreeting(nullptr, 21, out));
    EXPECT_FALSE(BuildGreeting(text, 0, out));
    // Still the 4 + 21 bytes of the first call: a refused greeting leaves the buffer as it was.
    EXPECT_EQ(out.GetLength(), 25u);
}

TEST(YskFrame, CheckRejectsBrokenFrames) {
    struct Case {
        const char* name;
        std::vector<BYTE> frame;
        const char* line;  // nullptr: accepted
    };
    // A frame claiming length len, with the bytes to match where that is sane.
    auto withLen = [](DWORD len) {
        // BuildFrame refuses pieces of 0 or over 4000 bytes, so lengths outside 57 to 4056 start
        // from a valid frame with a 4000-byte piece and are patched below. No CRC is asked for, as
        // patching would break it.
        DWORD piece = len > 56 && len <= 4056 ? len - 56 : 4000;
        std::vector<BYTE> f = Frame(1, 1, 1, true, Pattern(piece), false);
        MJ_WriteU32(&f[0], len);
        // For 4057 the piece word becomes 4001 and the frame grows from 4060 to 4061 bytes, so
        // only the limit is at fault. A huge length keeps its 4060 bytes and changes the first
        // word alone.
        if (len >= 56 && len <= 4057) {
            MJ_WriteU32(&f[56], len - 56);
            f.resize(len + 4);
        }
        return f;
    };
    std::vector<BYTE> good = Frame(1, 1, 1, true, Pattern(100));
    std::vector<BYTE> flipped = good;
    flipped[80] ^= 1;
    std::vector<BYTE> badWord = good;
    MJ_WriteU32(&badWord[16], MJ_ReadU32(&badWord[16]) + 1);
    std::vector<BYTE> noCrc = Frame(1, 1, 1, true, Pattern(100), false);
    MJ_WriteU32(&noCrc[16], 0xDEADBEEF);  // not looked at without the flag
    // Built without a CRC, so the wrong word at offset 56 reaches the piece length check and isn't
    // caught as a CRC error.
    std::vector<BYTE> pieceWord = Frame(1, 1, 1, true, Pattern(100), false);
    MJ_WriteU32(&pieceWord[56], 99);
    std::vector<BYTE> cut = good;
    cut.pop_back();
    const Case cases[] = {
        {"empty piece", withLen(56), "frame length error! len = 56"},
        {"smallest", withLen(57), nullptr},
        {"largest", withLen(4056), nullptr},
        {"piece over the limit", withLen(4057), "frame length error! len = 4057"},
        {"negative length", withLen(0xFFFFFFF0u), "frame length error! len = 4294967280"},
        {"good with crc", good, nullptr},
        {"payload changed", flipped, "frame crc error! len = 156"},
        {"crc word changed", badWord, "frame crc error! len = 156"},
        {"no crc flag", noCrc, nullptr},
        {"piece length word", pieceWord, "frame piece length error! len = 156 piece = 99"},
        {"a byte short", cut, "frame incomplete! len = 156"},
    };
    mjtest::CSocketLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Reset();
        std::vector<BYTE> before = c.frame;
        EXPECT_EQ(CheckFrame(c.frame.data(), static_cast<DWORD>(c.frame.size()), 4000),
                  c.line ? FALSE : TRUE);
        EXPECT_EQ(c.frame, before);  // checked without touching it
        if (c.line) {
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(log.Messages().empty());
        }
    }
    EXPECT_FALSE(CheckFrame(good.data(), 3, 4000));
    // The limit applies to the piece, so with 1000 the longest length is 1056 and 1057 is refused.
    EXPECT_TRUE(CheckFrame(withLen(1056).data(), 1060, 1000));  // a smaller connection limit
    EXPECT_FALSE(CheckFrame(withLen(1057).data(), 1061, 1000));
}

// Frames of one message through the encoder, both steps off.
std::vector<std::vector<BYTE>> FramesOf(DWORD body, DWORD needReply, DWORD* encoded) {
    std::vector<BYTE> b = Pattern(body);
    YskMessage msg = {{0, 222080, {0, 0, 0, 0}}, static_cast<LONG>(body), b.data()};
    CByteBuffer pieces;
    // With both steps off the encoded size is the body plus a fixed 68 bytes, which makes the cut
    // points in the table below predictable.
    EXPECT_TRUE(EncodeMessage(msg, kFrameKey, 128, 0, 0, 4000, pieces));
    DWORD total = 0;
    for (DWORD off = 0; off < pieces.GetLength();) {
        DWORD n = MJ_ReadU32(pieces.At(off));
        total += n;
        off += 4 + n;
    }
    *encoded = total;
    CByteBuffer stream;
    // BuildMessageFrames counts on from the caller's number before it writes a frame, so the first
    // frame gets 11.
    DWORD pieceSeq = 10;
    EXPECT_TRUE(BuildMessageFrames(pieces, YSK_PIECE_MESSAGE, 5, &pieceSeq, needReply, TRUE, stream));
    std::vector<std::vector<BYTE>> frames;
    for (DWORD off = 0; off < stream.GetLength();) {
        DWORD len = MJ_ReadU32(stream.At(off));
        frames.emplace_back(stream.At(off), stream.At(off) + len + 4);
        off += len + 4;
    }
    return frames;
}

TEST(YskFrame, MessagesAreCutAtFourThousandBytes) {
    struct Case {
        DWORD body;
        DWORD encoded;
        std::vector<DWORD> lengths;  // L of each frame
    };
    // A body of 3932 bytes encodes to 4000 and fills one frame of length 4000 + 56. One byte more
    // leaves a second frame with a single byte, length 57. 7933 gives 8001, thus two full frames
    // and one of 57.
    const Case cases[] = {
        {0, 68, {124}},
        {3932, 4000, {4056}},
        {3933, 4001, {4056, 57}},
        {7933, 8001, {4056, 4056, 57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        DWORD encoded = 0;
        auto frames = FramesOf(c.body, 1, &encoded);
        EXPECT_EQ(encoded, c.encoded);
        ASSERT_EQ(frames.size(), c.lengths.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            YskPieceEnvelope env;
            const BYTE* piece = nullptr;
            DWORD n = 0;
            ASSERT_TRUE(
                ParseFrame(frames[i].data(), static_cast<DWORD>(frames[i].size()), 4000, env, &piece, &n));
            EXPECT_EQ(MJ_ReadU32(frames[i].data()), c.lengths[i]);
            EXPECT_EQ(env.dwType, YSK_PIECE_MESSAGE);
            EXPECT_EQ(env.dwPieceSeq, 11 + i);
            EXPECT_EQ(env.dwMsgSeq, 5u);
            EXPECT_EQ(env.dwPieceIndex, i + 1);
            EXPECT_EQ(env.dwLastPiece, i + 1 == frames.size() ? 1u : 0u);
            EXPECT_EQ(env.dwNeedReply, 1u);
            EXPECT_EQ(env.dwCrcFlag, 1u);
        }
    }
}

// One frame to feed: type 1 is a message piece and 2 a reply piece, and result is what TakeFrame
// must answer.
struct Step {
    DWORD type;
    DWORD seq;
    DWORD index;
    bool last;
    int result;
};

// Runs the steps; answers the message numbers handed out, in order.
std::vector<DWORD> Feed(CYskAssembler& a, const std::vector<Step>& steps) {
    std::vector<DWORD> done;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        std::vector<BYTE> f =
            Frame(s.type, s.seq, s.index, s.last, Pattern(10 + i, static_cast<unsigned>(i)));
        CByteBuffer out;
        EXPECT_EQ(a.TakeFrame(f.data(), static_cast<DWORD>(f.size()), out), s.result);
        if (s.result == YSK_PIECE_MESSAGE_DONE || s.result == YSK_PIECE_REPLY_DONE) {
            done.push_back(MJ_ReadU32(out.At(4)));
        } else {
            EXPECT_EQ(out.GetLength(), 0u);
        }
    }
    return done;
}

constexpr int REJ = YSK_PIECE_REJECTED;
constexpr int IGN = YSK_PIECE_IGNORED;
constexpr int TAK = YSK_PIECE_TAKEN;
constexpr int MSG = YSK_PIECE_MESSAGE_DONE;
constexpr int REP = YSK_PIECE_REPLY_DONE;

TEST(YskAssembler, MessageRules) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<DWORD> delivered;
        // Number and index of the last piece taken of the message still open, or 0 and 0 when none
        // is open.
        DWORD seqAfter;
        DWORD indexAfter;
    };
    // Pieces must come as 1, 2, 3. In the gap row piece 4 arrives where 3 is due, the message is
    // dropped, and the true piece 3 is then ignored too, until message 2 starts at piece 1. A
    // first piece that interrupts an open message is lost along with it. A zero number or unknown
    // type is rejected instead and leaves the open message as it was.
    const Case cases[] = {
        {"one piece", {{1, 1, 1, true, MSG}}, {1}, 0, 0},
        {"three pieces", {{1, 4, 1, false, TAK}, {1, 4, 2, false, TAK}, {1, 4, 3, true, MSG}}, {4}, 0, 0},
        {"gap abandons; the next starts at piece 1",
         {{1, 1, 1, false, TAK},
          {1, 1, 2, false, TAK},
          {1, 1, 4, true, IGN},
          {1, 1, 3, true, IGN},
          {1, 2, 1, true, MSG}},
         {2},
         0,
         0},
        {"a new message while one is open is dropped with it",
         {{1, 1, 1, false, TAK}, {1, 2, 1, true, IGN}, {1, 3, 1, true, MSG}},
         {3},
         0,
         0},
        {"repeated piece abandons", {{1, 1, 1, false, TAK}, {1, 1, 1, false, IGN}}, {}, 0, 0},
        {"stray piece with nothing open", {{1, 9, 2, true, IGN}}, {}, 0, 0},
        {"zero message number", {{1, 1, 1, false, TAK}, {1, 0, 2, true, REJ}}, {}, 1, 1},
        {"zero piece index", {{1, 1, 1, false, TAK}, {1, 1, 0, true, REJ}}, {}, 1, 1},
        {"unknown type keeps the open message",
         {{1, 1, 1, false, TAK}, {3, 1, 2, true, REJ}, {1, 1, 2, true, MSG}},
         {1},
         0,
         0},
        {"open at the end", {{1, 6, 1, false, TAK}, {1, 6, 2, false, TAK}}, {}, 6, 2},
    };
    mjtest::CSocketLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CYskAssembler a;
        EXPECT_EQ(Feed(a, c.steps), c.delivered);
        EXPECT_EQ(a.GetMessageSeq(), c.seqAfter);
        EXPECT_EQ(a.GetMessageIndex(), c.indexAfter);
    }
}

TEST(YskAssembler, ABrokenFrameLeavesTheOpenMessage) {
    mjtest::CSocketLogCapture log;
    CYskAssembler a;
    EXPECT_EQ(Feed(a, {{1, 2, 1, false, TAK}}), std::vector<DWORD>{});
    std::vector<BYTE> bad = Frame(1, 2, 2, true, Pattern(30));
    // Byte 70 lies in the piece, so the CRC fails and nothing in the frame, its numbers included,
    // may be acted on.
    bad[70] ^= 0x40;
    CByteBuffer out;
    EXPECT_EQ(a.TakeFrame(bad.data(), static_cast<DWORD>(bad.size()), out), YSK_PIECE_REJECTED);
    EXPECT_EQ(a.GetMessageSeq(), 2u);
    EXPECT_EQ(a.GetMessageIndex(), 1u);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"frame crc error! len = 86"});
    EXPECT_EQ(Feed(a, {{1, 2, 2, true, MSG}}), std::vector<DWORD>{2});
}

TEST(YskAssembler, ReplyRules) {
    struct Case {
        const char* name;
        DWORD awaited;
        std::vector<Step> steps;
        std::vector<DWORD> delivered;
        DWORD awaitedAfter;
    };
    // A reply below the awaited number is ignored, as 6 is against 7, while one above it or a gap
    // sets the awaited number to 0, after which even the right reply is rejected. A repeated piece
    // is only ignored here, unlike in MessageRules, where it abandons the message. A finished
    // reply leaves the awaited number standing.
    const Case cases[] = {
        {"no request waits", 0, {{2, 1, 1, true, REJ}}, {}, 0},
        {"in order", 7, {{2, 7, 1, false, TAK}, {2, 7, 2, true, REP}}, {7}, 7},
        {"gap cancels the wait",
         7,
         {{2, 7, 1, false, TAK}, {2, 7, 3, true, REJ}, {2, 7, 2, true, REJ}},
         {},
         0},
        {"repeated piece is ignored",
         7,
         {{2, 7, 1, false, TAK}, {2, 7, 1, false, IGN}, {2, 7, 2, true, REP}},
         {7},
         7},
        {"late reply is ignored", 7, {{2, 6, 1, true, IGN}, {2, 7, 1, true, REP}}, {7}, 7},
        {"reply ahead cancels the wait", 7, {{2, 8, 1, true, REJ}, {2, 7, 1, true, REJ}}, {}, 0},
        {"zero numbers", 7, {{2, 0, 1, true, REJ}, {2, 7, 0, true, REJ}}, {}, 7},
        {"messages and replies interleave",
         3,
         {{2, 3, 1, false, TAK}, {1, 9, 1, false, TAK}, {2, 3, 2, true, REP}, {1, 9, 2, true, MSG}},
         {3, 9},
         3},
    };
    mjtest::CSocketLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CYskAssembler a;
        a.SetAwaitedReply(c.awaited);
        EXPECT_EQ(Feed(a, c.steps), c.delivered);
        DWORD awaited = 99;
        a.GetAwaitedReply(&awaited, nullptr);
        EXPECT_EQ(awaited, c.awaitedAfter);
    }
}

TEST(YskAssembler, DropsAreLogged) {
    mjtest::CSocketLogCapture log;
    CYskAssembler a;
    a.SetAwaitedReply(7);
    // Reply 8 is ahead of 7 and cancels the wait, so reply 1 is then reported as having no
    // request; with 7 still awaited it would have been late and ignored.
    Feed(a, {{1, 1, 1, false, TAK}, {1, 1, 3, false, IGN}, {2, 8, 1, true, REJ}, {2, 1, 1, true, REJ}});
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "message abandoned! msg = 1 at 1, piece msg = 1 index = 3",
                                  "reply rejected! msg = 8 ahead of awaited = 7",
                                  "reply rejected! no request waits, msg = 1 index = 1",
                              }));
}

TEST(YskAssembler, SetAwaitedReplyStartsAfresh) {
    CYskAssembler a;
    a.SetAwaitedReply(4);
    Feed(a, {{2, 4, 1, false, TAK}, {2, 4, 2, false, TAK}});
    DWORD seq = 0;
    DWORD last = 0;
    a.GetAwaitedReply(&seq, &last);
    EXPECT_EQ(seq, 4u);
    EXPECT_EQ(last, 2u);
    // A new number drops the two pieces already taken for request 4 and sets the index back to 0;
    // without that, piece 1 of reply 5 would look like a repeat.
    a.SetAwaitedReply(5);
    a.GetAwaitedReply(&seq, &last);
    EXPECT_EQ(seq, 5u);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(Feed(a, {{2, 5, 1, true, REP}}), std::vector<DWORD>{5});
}

TEST(YskAssembler, AnAssemblyPastTheCapIsGivenUp) {
    mjtest::CSocketLogCapture log;
    CYskAssembler a;
    std::vector<BYTE> piece = Pattern(4000);
    CByteBuffer out;
    DWORD index = 0;
    int r = YSK_PIECE_TAKEN;
    while (r == YSK_PIECE_TAKEN && index < 10000) {
        std::vector<BYTE> f = Frame(1, 1, ++index, false, piece, false);
        r = a.TakeFrame(f.data(), static_cast<DWORD>(f.size()), out);
    }
    EXPECT_EQ(r, YSK_PIECE_REJECTED);
    // The assembly starts with 24 bytes of connection info, and each piece adds 4000 bytes and its
    // length word. The quotient is the number of pieces that fit; the next is the one rejected.
    EXPECT_EQ(index, (YSK_MAX_ASSEMBLY - 24) / 4004 + 1);
    EXPECT_EQ(a.GetMessageSeq(), 0u);
    std::vector<BYTE> f = Frame(1, 2, 1, true, piece, false);
    EXPECT_EQ(a.TakeFrame(f.data(), static_cast<DWORD>(f.size()), out), YSK_PIECE_MESSAGE_DONE);
}

struct LinkCase {
    const char* name;
    DWORD cipher;
    DWORD zlib;
    DWORD body;
};

TEST(YskAssembler, MessagesSurviveTheWholeWay) {
    const LinkCase cases[] = {
        {"game link, empty body", YSK_STEP_CIPHER, 0, 0},
        {"game link", YSK_STEP_CIPHER, 0, 300},
        {"game link, three frames", YSK_STEP_CIPHER, 0, 9000},
        {"zlib and cipher", YSK_STEP_CIPHER, YSK_STEP_ZLIB, 20000},
        {"plain", 0, 0, 5000},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> body = Pattern(c.body, c.body);
        for (size_t i = 0; i < body.size(); i += 2) body[i] = 0;
        YskMessage msg = {{0, 229600, {0, 0, 0, 0}}, static_cast<LONG>(c.body), body.data()};
        CByteBuffer pieces;
        ASSERT_TRUE(EncodeMessage(msg, kFrameKey, 128, c.cipher, c.zlib, 4000, pieces));
        CByteBuffer stream;
        DWORD pieceSeq = 0;
        ASSERT_TRUE(BuildMessageFrames(pieces, YSK_PIECE_MESSAGE, 12, &pieceSeq, TRUE, TRUE, stream));

        CYskAssembler a;
        // These two come back as dwSocket and dwTag of the decoded info; they are set on the
        // receiving side and not carried by the frames.
        a.SetConnection(33, 4);
        CByteBuffer done;
        int r = YSK_PIECE_TAKEN;
        for (DWORD off = 0; off < stream.GetLength();) {
            DWORD len = MJ_ReadU32(stream.At(off));
            // TakeFrame is given the whole rest of the stream, so it must go by the frame's own
            // length and leave what follows.
            r = a.TakeFrame(stream.At(off), stream.GetLength() - off, done);
            off += len + 4;
        }
        ASSERT_EQ(r, YSK_PIECE_MESSAGE_DONE);
        YskConnInfo info;
        YskMessage got;
        ASSERT_TRUE(DecodeMessage(done.GetData(), done.GetLength(), info, got, kFrameKey, 128, c.cipher,
                                  c.zlib, 4000));
        EXPECT_EQ(info.dwSocket, 33u);
        EXPECT_EQ(info.dwMsgSeq, 12u);
        EXPECT_EQ(info.dwNeedReply, 1u);
        EXPECT_EQ(info.dwTag, 4u);
        EXPECT_EQ(got.header.dwCode, 229600u);
        ASSERT_EQ(got.nBodyLength, static_cast<LONG>(c.body));
        if (c.body == 0) {
            EXPECT_EQ(got.pBody, nullptr);
        } else {
            EXPECT_EQ(std::vector<BYTE>(got.pBody, got.pBody + c.body), body);
        }
        // The decoded body is released by the caller through this call, which also sets the
        // pointer to null.
        FreeMessageBody(&got);
        EXPECT_EQ(got.pBody, nullptr);
    }
}

// An assembly buffer around one plain-encoded message made of raw bytes.
std::vector<BYTE> Assembly(const std::vector<BYTE>& message) {
    CByteBuffer b;
    Put(b, message);
    CPacketCodec codec(nullptr, 0, 0, 0);
    codec.Transform(b, YSK_MODE_ENCODE);
    CByteBuffer list;
    SplitPieces(b, list, 4000);
    // 24 zero bytes take the place of the connection info, hence the msg = 0 in the expected log
    // lines.
    std::vector<BYTE> out(24, 0);
    std::vector<BYTE> l = Bytes(list);
    out.insert(out.end(), l.begin(), l.end());
    return out;
}

// 24 zero bytes, the body length word, then the body. The word and the real byte count are given
// apart so they can disagree.
std::vector<BYTE> RawMessage(DWORD bodyWord, size_t bodyBytes) {
    std::vector<BYTE> m(24, 0);
    PutU32(m, bodyWord);
    std::vector<BYTE> body = Pattern(bodyBytes);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

TEST(DecodeMessage, BrokenMessagesAreDroppedWithALogLine) {
    struct Case {
        const char* name;
        std::vector<BYTE> assembly;
        const char* line;  // nullptr: decodes
    };
    std::vector<BYTE> overLimit(24, 0);
    // A record whose own length is one above the 4000 limit, with all its bytes present, so only
    // the limit can refuse it.
    PutU32(overLimit, 4001);
    std::vector<BYTE> fill = Pattern(4001);
    overLimit.insert(overLimit.end(), fill.begin(), fill.end());
    std::vector<BYTE> badCodec = Assembly(RawMessage(0, 0));
    // Offset 28 skips the 24 bytes of info and the 4 of the piece length. Decoding fails by this
    // word, although the call below passes 0 for both steps.
    MJ_WriteU32(&badCodec[24 + 4], YSK_STEP_CIPHER);  // 68 plain bytes are no whole blocks
    // The length word may be smaller than the bytes present, as 5 of 9, but not larger, as 6 of 5.
    // It is read as signed, so 0x80000000 is a negative length. 27 bytes fall one short of the 24
    // and the length word.
    const Case cases[] = {
        {"fits", Assembly(RawMessage(5, 5)), nullptr},
        {"trailing bytes are allowed", Assembly(RawMessage(5, 9)), nullptr},
        {"body longer than the message", Assembly(RawMessage(6, 5)),
         "message dropped: body length error! len = 6"},
        {"negative body", Assembly(RawMessage(0x80000000u, 5)),
         "message dropped: body length error! len = -2147483648"},
        {"shorter than a header", Assembly(std::vector<BYTE>(27, 0)),
         "message dropped: short message, len = 27"},
        {"no pieces", std::vector<BYTE>(24, 0), "message dropped: bad piece list, msg = 0"},
        {"piece over the limit", overLimit, "packet length error! len = 4001"},
        {"no connection info", std::vector<BYTE>(23, 0), "message dropped: no connection info, len = 23"},
        {"codec header", badCodec, "message dropped: decode failed, msg = 0"},
    };
    mjtest::CSocketLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Reset();
        YskConnInfo info = {};
        YskMessage msg = {};
        BOOL ok = DecodeMessage(c.assembly.data(), static_cast<DWORD>(c.assembly.size()), info, msg,
                                kFrameKey, 128, 0, 0, 4000);
        EXPECT_EQ(ok, c.line ? FALSE : TRUE);
        if (c.line) {
            std::vector<std::string> lines = log.Messages();
            ASSERT_FALSE(lines.empty());
            // Only the first line is compared; further lines may follow it.
            EXPECT_EQ(lines[0], c.line);
            EXPECT_EQ(msg.pBody, nullptr);
        }
        FreeMessageBody(&msg);
    }
}

TEST(NextPiece, WalksAListAndStopsAtABrokenRecord) {
    std::vector<BYTE> list;
    PutU32(list, 2);
    list.push_back(1);
    list.push_back(2);
    PutU32(list, 1);
    list.push_back(3);
    PutU32(list, 9);  // runs past the end
    list.push_back(4);
    CByteBuffer b;
    Put(b, list);
    DWORD off = 0;
    const BYTE* p = nullptr;
    DWORD n = 0;
    BOOL last = TRUE;
    ASSERT_TRUE(NextPiece(b, &off, &p, &n, &last));
    EXPECT_EQ(n, 2u);
    EXPECT_FALSE(last);
    ASSERT_TRUE(NextPiece(b, &off, &p, &n, &last));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(*p, 3);
    EXPECT_FALSE(last);  // five bytes remain behind it
    // The first two records end at 6 and 11 of the 16 bytes. At offset 11 the length 9 exceeds the
    // single byte left, so the call fails rather than hand out a short piece.
    EXPECT_FALSE(NextPiece(b, &off, &p, &n, &last));
}

}  // namespace
