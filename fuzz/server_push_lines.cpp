// Lines as a test might type them at the push port. A line that is taken
// has a known command, a body of whole bytes within its cap that spells the
// line's hex digits, and a user id or file when the command needs one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/server/PushPort.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* p = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start <= size) {
        size_t end = start;
        while (end < size && p[end] != '\n') ++end;
        CPushCommand cmd;
        std::string error;
        if (SrvParsePushLine(p + start, end - start, &cmd, &error)) {
            if (!error.empty()) abort();
            if (cmd.nVerb < PUSH_NOTIFY || cmd.nVerb > PUSH_SHARE || cmd.body.size() > PUSH_MAX_BODY) abort();
            if (cmd.nVerb != PUSH_NOTIFY && !cmd.body.empty()) abort();
            if ((cmd.nVerb == PUSH_SCRIPT) == cmd.strFile.empty()) abort();
            if ((cmd.nVerb == PUSH_WELFARE_CONFIG) != (cmd.strSetting.find('=') != std::string::npos))
                abort();
            if (cmd.nValue < 0 || cmd.tClock < 0 || cmd.tClock > 999999999999ll) abort();
            // The body is the line's hex, read back.
            static const char digits[] = "0123456789abcdef";
            std::string hex;
            for (BYTE b : cmd.body) {
                hex += digits[b >> 4];
                hex += digits[b & 15];
            }
            std::string line(p + start, end - start);
            for (char& c : line)
                if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
            if (!hex.empty() && line.find(hex) == std::string::npos) abort();
        } else if (error.empty()) {
            abort();
        }
        if (end >= size) break;
        start = end + 1;
    }
    return 0;
}
