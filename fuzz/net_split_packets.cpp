// A received piece list reaches SplitPackets. The first two bytes pick the
// limit; what joins must split and join back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/ByteBuffer.h"
#include "util/YskUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    [[maybe_unused]] static bool s_bQuiet = (InitLog(nullptr, LOG_OPT_CRLF), true);  // no log files
    if (size < 2 || size > (1u << 20)) return 0;
    DWORD limit = 1 + (static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8)) % YSK_MAX_PIECE;
    CByteBuffer source;
    source.Append(data + 2, static_cast<DWORD>(size - 2));
    CByteBuffer stream;
    int n = SplitPackets(source, stream, limit);
    if (n < 0) __builtin_trap();
    if (n == 0) {
        if (stream.GetLength() != 0) __builtin_trap();
        return 0;
    }
    if (source.GetLength() >= 5 || stream.GetLength() > size) __builtin_trap();

    CByteBuffer copy;
    copy.Append(stream.GetData(), stream.GetLength());
    CByteBuffer pieces;
    int m = SplitPieces(copy, pieces, limit);
    CByteBuffer back;
    if (SplitPackets(pieces, back, limit) != m || back.GetLength() != stream.GetLength()) __builtin_trap();
    if (back.GetLength() != 0 && std::memcmp(back.GetData(), stream.GetData(), back.GetLength()) != 0)
        __builtin_trap();
    return 0;
}
