// What a proxy answers: the handshake of every proxy kind fed the fuzzer's
// bytes in pieces of the fuzzer's choosing. The first byte picks the kind,
// the login, the request and whether the proxy resolves the name; the
// second the piece size.
#include <cstddef>
#include <cstdint>

#include "net/ProxySocket.h"
#include "util/YskUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bQuiet = (InitLog(nullptr, LOG_OPT_CRLF), true);  // no log files
    (void)s_bQuiet;
    if (size < 2) return 0;
    const DWORD dwType = 1 + data[0] % 4;
    const BOOL bLogin = (data[0] & 0x10) ? TRUE : FALSE;
    const DWORD dwRequest = (data[0] & 0x20) ? PROXY_REQUEST_BIND : PROXY_REQUEST_CONNECT;
    const DWORD dwAddr = (data[0] & 0x40) ? 0 : 0x0100007F;
    const DWORD nPiece = 1 + data[1] % 16;
    CProxyHandshake h;
    h.Setup(dwType, bLogin, "user", "password", "game.example", dwAddr, 21654, dwRequest);
    CByteBuffer out;
    if (!h.Begin(out)) return 0;
    size_t i = 2;
    while (i < size) {
        DWORD nWant = h.Wanted();
        if (nWant == 0) break;  // finished or failed
        DWORD n = nWant < nPiece ? nWant : nPiece;
        if (n > size - i) n = static_cast<DWORD>(size - i);
        int r = h.Feed(data + i, n, out);
        i += n;
        // A step never asks to send more than a login or a request can hold.
        if (out.GetLength() > 3 + 2 * 255) __builtin_trap();
        if (r == PROXY_FAILED && (h.GetError() == PROXY_ERR_NONE || h.Wanted() != 0)) __builtin_trap();
        if (r == PROXY_DONE && h.Wanted() != 0) __builtin_trap();
        if (r == PROXY_FAILED || r == PROXY_DONE || r == PROXY_ACCEPTED) break;
    }
    return 0;
}
