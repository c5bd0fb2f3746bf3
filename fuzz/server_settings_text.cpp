// The texts of the server's settings and scenarios: fault lines, walls and
// tile names, as an ini file hands them over. A wall that is taken names each
// tile once; a fault that is taken has a known kind and a delay only when it
// is a delay.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/server/Scenario.h"
#include "tools/server/ServerSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const char* psz = line.c_str();  // stops at an embedded NUL, as the ini reader does
        CServerFault f;
        if (SrvParseFault(psz, &f)) {
            if (f.nKind <= FAULT_NONE || f.nKind > FAULT_CLOSE || f.dwCode == 0) abort();
            if (f.nKind != FAULT_DELAY && f.dwArg != 0) abort();
        }
        std::vector<int> wall;
        if (SrvParseWall(psz, &wall)) {
            std::vector<int> seen(136, 0);
            if (wall.size() != 136) abort();
            for (int t : wall)
                if (t < 0 || t >= 136 || seen[static_cast<size_t>(t)]++ != 0) abort();
        }
        const int kind = SrvTileKind(psz);
        if (kind != -1 && (kind < 1 || kind > 37 || kind % 10 == 0 || (kind > 30 && kind > 37))) abort();
        if (end == text.size()) break;
    }
    return 0;
}
