// Compiled twice: by GCC with its GBK-compatible execution character set, and
// by clang from the escaped copy.  Both must produce the same bytes.
#include <chrono>  // must compile too: the header holds a non-GBK character

#ifndef MJ_PROBE_FN
#error MJ_PROBE_FN names the function
#endif

extern "C" const char* MJ_PROBE_FN(int which) {
    switch (which) {
        case 0:
            return "正在连接游戏服务器......";
        case 1:
            return "确定A1";  // a hex digit right after a Chinese character
        case 2:
            return "赖子\x41";  // an escape already in the source
        default:
            return "";
    }
}
