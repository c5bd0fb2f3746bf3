// mjforgeclaim <netlink.ini> <port> <user> <room> <table> <seat> <activity>
// A second link that claims a user's welfare grant in the user's name while
// the user's own client sits at the table: it asks to enter as that user
// (the server refuses, the user being in on another link), then sends the
// claim 214000 anyway. Prints one line per answer; the server must refuse
// both and say why in its log. Exit status 0 when the link was refused
// (entry not granted and the claim not granted), 1 when anything was
// granted, 2 on a usage or connection error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/LinkSettings.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/ServerWire.h"
#include "tools/server/tests/TestClient.h"

namespace {

bool ReadInt(const char* psz, long lo, long hi, long* pOut) {
    char* end = nullptr;
    const long v = std::strtol(psz, &end, 10);
    if (end == psz || *end != '\0' || v < lo || v > hi) return false;
    *pOut = v;
    return true;
}

std::vector<BYTE> Words(std::initializer_list<long> words, size_t nSize) {
    std::vector<BYTE> b(nSize);
    size_t i = 0;
    for (long w : words) {
        for (size_t k = 0; k < 4; ++k) b[4 * i + k] = static_cast<BYTE>(static_cast<uint32_t>(w) >> (8 * k));
        ++i;
    }
    return b;
}

void PutWord(std::vector<BYTE>* p, size_t nWord, long v) {
    for (size_t k = 0; k < 4; ++k)
        (*p)[4 * nWord + k] = static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * k));
}

}  // namespace

int main(int argc, char** argv) {
    long port = 0, user = 0, room = 0, table = 0, seat = 0, activity = 0;
    if (argc != 8 || !ReadInt(argv[2], 1, 65535, &port) || !ReadInt(argv[3], 1, 0x7fffffff, &user) ||
        !ReadInt(argv[4], 0, 0x7fffffff, &room) || !ReadInt(argv[5], 0, 1000, &table) ||
        !ReadInt(argv[6], 0, 3, &seat) || !ReadInt(argv[7], 0, 0x7fffffff, &activity)) {
        std::fprintf(stderr,
                     "usage: mjforgeclaim <netlink.ini> <port> <user> <room> <table> <seat> <activity>\n");
        return 2;
    }
    CLinkSettings link;
    if (!link.Load(argv[1]) || link.GetKeyRow(2) == nullptr) {
        std::fprintf(stderr, "mjforgeclaim: %s has no [LINK] greeting and game key\n", argv[1]);
        return 2;
    }
    CTestClient client(link.GetKeyRow(2), link.GetGreeting());
    if (!client.Connect(static_cast<WORD>(port))) {
        std::fprintf(stderr, "mjforgeclaim: cannot connect to 127.0.0.1:%ld\n", port);
        return 2;
    }
    std::vector<BYTE> login = Words({user, 0, 357, room, table, seat}, SrvLoginRecord::SIZE);
    const CTestReply entry = client.Request(SRV_GR_ENTER_GAME, login, TRUE);
    const bool bEntered = entry.bOk && (entry.dwCode == SRV_RC_ENTERED || entry.dwCode == SRV_RC_REENTERED);
    std::printf("enter: %s, code %lu\n", entry.bOk ? "answered" : "no answer",
                static_cast<unsigned long>(entry.dwCode));
    std::vector<BYTE> claim = Words({user, room, table, seat}, SrvWelfareClaim::SIZE);
    PutWord(&claim, SrvWelfareClaim::W_ACTIVITY, activity);
    const CTestReply reply = client.Request(SRV_GR_WELFARE_CLAIM, claim, TRUE, 3000);
    const bool bGranted = reply.bOk && reply.dwCode == SRV_RC_OK;
    std::printf("claim: %s, code %lu\n", reply.bOk ? "answered" : "no answer (the link was closed)",
                static_cast<unsigned long>(reply.dwCode));
    std::fflush(stdout);
    return bEntered || bGranted ? 1 : 0;
}
