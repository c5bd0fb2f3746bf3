// A peer's byte stream after the greeting: frames checked and taken by the
// reassembly rules, finished messages decoded. The first word is the reply
// number a request waits for. Unlike the connection, which stops at the first
// broken frame, this keeps going so that later frames still reach the rules.
#include <cstddef>
#include <cstdint>

#include "net/PacketCodec.h"
#include "net/YskFrame.h"
#include "util/YskUtil.h"

namespace {

const BYTE kFuzzKey[16] = {0x3C, 0x91, 0x0E, 0x77, 0xA4, 0x5B, 0xD2, 0x16,
                           0x8F, 0x60, 0xC9, 0x2A, 0xF5, 0x43, 0xBE, 0x07};

void Decode(const CByteBuffer& done) {
    YskConnInfo info;
    YskMessage msg = {};
    if (DecodeMessage(done.GetData(), done.GetLength(), info, msg, kFuzzKey, 128, YSK_STEP_CIPHER, 0,
                      YSK_MAX_PIECE)) {
        FreeMessageBody(&msg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    [[maybe_unused]] static bool s_bQuiet = (InitLog(nullptr, LOG_OPT_CRLF), true);  // no log files
    if (size < 4 || size > (1u << 20)) return 0;
    CYskAssembler assembler;
    assembler.SetConnection(7, 1);
    assembler.SetAwaitedReply(MJ_ReadU32(data) % 16);
    size_t off = 4;
    while (size - off > 4) {
        DWORD len = MJ_ReadU32(data + off);
        if (len < YSK_MIN_FRAME_LENGTH || len > YSK_MAX_FRAME_LENGTH) {
            ++off;  // resynchronise byte by byte
            continue;
        }
        if (size - off - 4 < len) break;
        CByteBuffer done;
        int r = assembler.TakeFrame(data + off, static_cast<DWORD>(size - off), done);
        if (r == YSK_PIECE_MESSAGE_DONE || r == YSK_PIECE_REPLY_DONE) {
            if (done.GetLength() < YSK_CONN_INFO_SIZE) __builtin_trap();
            Decode(done);
            if (r == YSK_PIECE_REPLY_DONE) assembler.SetAwaitedReply(0);
        } else if (done.GetLength() != 0) {
            __builtin_trap();
        }
        off += 4 + len;
    }
    return 0;
}
