// The stand-in hall's reading of the client's records from untrusted bytes.
// First byte: the code (2, 5, 11, 15 or another); the rest is the record as
// it came. Every answer must be one JSON object on one line.
#include <cstddef>
#include <cstdint>

#include "tools/hall/HallWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const uint32_t kCodes[] = {2, 5, 11, 15, 99};
    static const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const HallBytes bytes(data + 1, data + size);
    const std::string line = HallDescribeRecord(kKey, kCodes[data[0] % 5], 0, bytes);
    if (line.empty() || line.front() != '{' || line.back() != '}') __builtin_trap();
    for (char c : line)
        if (c == '\n' || c == '\0') __builtin_trap();
    return 0;
}
