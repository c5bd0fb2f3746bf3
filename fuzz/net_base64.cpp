// Base64 decoding of any text, and encoding round trips.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/Base64.h"

// Tries the input as Base64, which may be refused, then encodes the same bytes, which must succeed
// and decode back in both byte and text form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CBase64Codec codec;
    CByteBuffer decoded;
    if (codec.DecodeBytes(data, static_cast<DWORD>(size), decoded)) {
        // Four characters carry at most three bytes, so 8 characters give no more than 6.
        if (decoded.GetLength() > size) __builtin_trap();
    } else if (decoded.GetLength() != 0) {
        __builtin_trap();  // a failure leaves no output
    }
    CByteBuffer encoded;
    CByteBuffer back;
    if (!codec.EncodeToBytes(data, static_cast<DWORD>(size), encoded)) __builtin_trap();
    if (!codec.DecodeBytes(encoded.GetData(), encoded.GetLength(), back)) __builtin_trap();
    // Empty input skips memcmp, which needs valid pointers even for zero bytes.
    if (back.GetLength() != size || (size > 0 && std::memcmp(back.GetData(), data, size) != 0))
        __builtin_trap();
    CString text;
    if (!codec.EncodeToText(data, static_cast<DWORD>(size), text)) __builtin_trap();
    // back still holds the earlier result, so DecodeText must replace it: appending would double
    // the length.
    if (!codec.DecodeText(text, back) || back.GetLength() != size) __builtin_trap();
    return 0;
}
