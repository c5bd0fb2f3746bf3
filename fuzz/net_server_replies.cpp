// What the game server answers to the framework's requests: every request
// operation run against a reply of the fuzzer's choosing (result code and
// body), with the application's room flags from the input. The reply readers
// must stay within the reply, leave fixed-size answers defined, and hand the
// application only bytes that exist.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "testsupport/FakeServerLink.h"
#include "util/YskUtil.h"

namespace {

using namespace nettest;

// Results some reader treats apart; any other value comes raw from the input.
const DWORD kResults[] = {10,     1011,   10100,  60000,  60005,  60031,  60042,  60070,  60071,  60086,
                          60092,  60095,  210030, 210085, 210086, 210087, 210200, 210210, 210220, 210500,
                          210521, 210530, 210531, 210533, 210534, 210536, 210537, 210538, 210539, 210540,
                          210541, 210542, 210550, 229603, 229604, 60023,  210060};

BOOL Run(int nOp, CScriptedConnection& conn, CString& error, DWORD* pdwAnswer, int* pnAmount) {
    DWORD adwSafe[8];
    DWORD adwProtection[6];
    DWORD adwWelfare[31];
    DWORD dwResult = 0;
    BOOL bOk = FALSE;
    switch (nOp) {
        case 0:
            return conn.Request201130(error);
        case 1:
            return conn.Request201140(error);
        case 2: {
            int nMajor = -1;
            int nMinor = -1;
            return conn.CheckVersion(error, &nMajor, &nMinor);
        }
        case 3:
            return conn.EnterMatch(error);
        case 4:
            return conn.EnterGame(error);
        case 5:
            return conn.Request201165(error);
        case 6:
            return conn.Request201303(error, 100);
        case 7:
            return conn.LeaveGame(error, 70001, 1);
        case 8:
            return conn.ChangeTable(error);
        case 9:
            return conn.Request201302(error);
        case 10:
            bOk = conn.OpenSafeBox(error, adwSafe);
            if (bOk) std::memcpy(pdwAnswer, adwSafe, sizeof(adwSafe));
            return bOk;
        case 11:
            return conn.TransferSilverOut(error, pnAmount, &dwResult);
        case 12:
            return conn.TransferSilverIn(error, 100, 7);
        case 13:
            bOk = conn.Request200043(error, adwProtection, &dwResult);
            if (bOk) std::memcpy(pdwAnswer, adwProtection, sizeof(adwProtection));
            return bOk;
        case 14:
            bOk = conn.Request214010(error, 3, adwWelfare);
            if (bOk) std::memcpy(pdwAnswer, adwWelfare, sizeof(adwWelfare));
            return bOk;
        case 15:
            return conn.Request214000(error, 3, 0, pdwAnswer);
        default:
            return conn.Request214001(error, 3, 1, pdwAnswer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bQuiet = (InitLog(nullptr, LOG_OPT_CRLF), true);  // no log files
    (void)s_bQuiet;
    if (size < 6 || size > (1u << 16)) return 0;
    const int nOp = data[0] % 17;
    const BYTE flags = data[1];
    DWORD dwResult =
        data[2] < 200 ? kResults[data[2] % (sizeof(kResults) / sizeof(kResults[0]))] : MJ_ReadU32(data + 2);
    CFakeLinkApp app;
    app.bLookOn = (flags & 0x01) != 0;
    app.bRandomSeat = (flags & 0x02) != 0;
    app.bRoomType40 = (flags & 0x04) != 0;
    app.bRoomType2 = app.bRoomType80 = (flags & 0x08) != 0;
    app.bCanMoveSilver = (flags & 0x10) == 0;
    const size_t nBlock = (flags & 0x20) != 0 ? 7 : 1096;
    app.gameBlock.assign(nBlock, 0xCC);
    app.tableBlock.assign(nBlock, 0xCC);
    CScriptedConnection conn(&app);
    conn.script.push_back(Answer(dwResult, std::vector<BYTE>(data + 6, data + size)));
    CString error;
    DWORD adwAnswer[31];
    std::memset(adwAnswer, 0xAB, sizeof(adwAnswer));
    int nAmount = 100;
    const BOOL bOk = Run(nOp, conn, error, adwAnswer, &nAmount);

    const size_t nBody = size - 6;
    if (app.nCursorDepth != 0) __builtin_trap();
    if (app.gameBlock.size() != nBlock || app.tableBlock.size() != nBlock) __builtin_trap();
    // A server text is never longer than its reply (the version check shows its own text instead).
    if (dwResult == RC_SERVER_TEXT && nOp != 2 && static_cast<size_t>(error.GetLength()) > nBody)
        __builtin_trap();
    // Fixed-size answers: the reply's bytes, then 0.
    if (bOk && (nOp == 10 || nOp == 13 || nOp == 14)) {
        const size_t nWords = nOp == 10 ? 8 : nOp == 13 ? 6 : 31;
        BYTE expected[31 * 4] = {};
        std::memcpy(expected, data + 6, nBody < nWords * 4 ? nBody : nWords * 4);
        for (size_t i = 0; i < nWords; ++i) {
            if (adwAnswer[i] != MJ_ReadU32(expected + 4 * i)) __builtin_trap();
        }
    }
    return 0;
}
