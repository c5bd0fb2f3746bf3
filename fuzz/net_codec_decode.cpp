// Bytes joined from a peer's pieces reach the codec: cipher step, zlib step,
// then the message header and body length.
#include <cstddef>
#include <cstdint>

#include "net/PacketCodec.h"
#include "net/YskFrame.h"
#include "util/YskUtil.h"

namespace {

// A made-up key for fuzzing, not a real one.
const BYTE kFuzzKey[16] = {0x3C, 0x91, 0x0E, 0x77, 0xA4, 0x5B, 0xD2, 0x16,
                           0x8F, 0x60, 0xC9, 0x2A, 0xF5, 0x43, 0xBE, 0x07};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    [[maybe_unused]] static bool s_bQuiet = (InitLog(nullptr, LOG_OPT_CRLF), true);  // no log files
    if (size > (1u << 20)) return 0;
    CByteBuffer buffer;
    buffer.Append(data, static_cast<DWORD>(size));
    CPacketCodec codec(kFuzzKey, 128, YSK_STEP_CIPHER, 0);
    if (codec.Transform(buffer, YSK_MODE_DECODE)) {
        if (buffer.GetLength() > YSK_MAX_INFLATED + size) __builtin_trap();
    } else if (buffer.GetLength() != size) {
        __builtin_trap();  // a failed decode leaves the bytes
    }

    // The same bytes as one assembled message.
    CByteBuffer joined;
    joined.Append(data, static_cast<DWORD>(size));
    CByteBuffer assembly;
    BYTE info[YSK_CONN_INFO_SIZE] = {};
    assembly.Append(info, sizeof(info));
    CByteBuffer pieces;
    SplitPieces(joined, pieces, YSK_MAX_PIECE);
    assembly.Append(pieces.GetData(), pieces.GetLength());
    YskConnInfo connInfo;
    YskMessage msg = {};
    if (DecodeMessage(assembly.GetData(), assembly.GetLength(), connInfo, msg, kFuzzKey, 128, YSK_STEP_CIPHER,
                      0, YSK_MAX_PIECE)) {
        if (msg.nBodyLength < 0 || (msg.nBodyLength > 0 && msg.pBody == nullptr)) __builtin_trap();
        volatile BYTE sink = 0;
        for (LONG i = 0; i < msg.nBodyLength; i += 997) sink = sink ^ msg.pBody[i];
        FreeMessageBody(&msg);
    }
    return 0;
}
